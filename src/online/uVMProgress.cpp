/*
 * Both accessors start empty; the progress dialog's frame assigns them.
 */
#include "online/uVMProgress.h"

tProgressGUIAccessor gNewProgressGUI;
tProgressGUIAccessor gGetProgressGUI;
