/*
 * Turns three compile-time macros, each a string literal, into QString paths.
 */
#include "TestPaths.h"

namespace vlm::test {
QString sourceDir() { return QStringLiteral(VLM_SOURCE_DIR); }
QString appDir() { return QStringLiteral(VLM_APP_DIR); }
QString binaryDir() { return QStringLiteral(VLM_BINARY_DIR); }
} // namespace vlm::test
