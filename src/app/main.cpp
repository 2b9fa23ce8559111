// vlm: the main program.
#include "foundation/ui/VlmMain.h"

int main(int argc, char** argv)
{
    return vlm::vlmMain(argc, argv);
}
