/*
 * Answers right checks through the data module, or false when none exists.
 */
#include "core/shell/Rights.h"

#include "core/shell/DataModule.h"

bool HasUserRight(int right) { return DM_Main && DM_Main->HasRight(right); }
