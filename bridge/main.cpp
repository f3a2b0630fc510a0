/*
 * Program entry: hands the wide arguments unchanged to RunUpgradeCommand and returns its result.
 */
#include "upgrade_command.h"

int wmain(int argc, wchar_t* argv[]) { return RunUpgradeCommand(argc, argv); }
