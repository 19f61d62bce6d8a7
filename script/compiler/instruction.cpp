/*
 * Gives the instruction root's virtual destructor its single out-of-line definition.
 */
#include "script/compiler/instruction.h"

CInstructionRoot::~CInstructionRoot() = default;
