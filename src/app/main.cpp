// vlm: the main program.
#include "app/VlmMain.h"

int main(int argc, char** argv)
{
    return vlm::vlmMain(argc, argv);
}
