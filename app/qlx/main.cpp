/*
 * Passes the command line to qlx::RunQlx and returns its exit code.
 */
#include "shell/Startup.h"

int main(int argc, char** argv)
{
    return qlx::RunQlx(argc, argv);
}
