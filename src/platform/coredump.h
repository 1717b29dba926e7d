#pragma once

namespace platform {

// Keeps the process's memory out of core files and away from other programs
// of the same user (no core dump, no ptrace attach): it holds the password
// and its digest. Called first thing in the programs' mains.
void vietaCoreDump();

} // namespace platform
