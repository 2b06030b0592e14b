/*
 * Defines program with the value monoprod for the executable linking it.
 */
#include "common/program.h"

Program program = Program::monoprod;
