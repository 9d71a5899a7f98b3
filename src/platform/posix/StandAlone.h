#pragma once

// For a helper program started by ours that outlives it: holds on to nothing of the starting
// program's (its open files, its terminal, its folder).
void StandAlone();
