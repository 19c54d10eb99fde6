/*
 * Hands the command line to startup::run, whose result becomes the exit code.
 */
#include "app/startup.h"

int main(int argc, char **argv)
{
    return startup::run(argc, argv);
}
