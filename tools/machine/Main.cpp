/*
 * Hands the arguments, without the program name, to run_machine_command and returns its status.
 */
#include "machine/Commands.h"

int main(int argc, char **argv)
{
    return tools::run_machine_command({argv + 1, argv + argc});
}
