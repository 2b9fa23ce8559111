#pragma once
#include <QString>

// Where the tests find the sources (fixtures, shipped resources, documents), the built program
// folder and the build folder. The folders are known to this one file only, so the test programs
// compile the same wherever the project is checked out and a compiler cache can share them.
namespace vlm::test {
QString sourceDir();
QString appDir();
QString binaryDir();
} // namespace vlm::test
