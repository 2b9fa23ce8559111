// basekeep: the backup and restore program.
#include "backup/ui/BasekeepMain.h"

int main(int argc, char** argv)
{
    return vlm::basekeepMain(argc, argv);
}
