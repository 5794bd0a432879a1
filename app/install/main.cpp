/*
 * Hands the command line to qlx::SetupMain and exits with its result.
 */
#include "install/ui/MainInstallDi.h"

int main(int argc, char** argv)
{
    return qlx::SetupMain(argc, argv);
}
