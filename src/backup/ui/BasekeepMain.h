#pragma once
// Start-up of the backup program.

namespace vlm {

// The whole program: application, services, the window over the program folder it runs from,
// and the message loop, which ends when the window closes.
int basekeepMain(int argc, char** argv);

} // namespace vlm
