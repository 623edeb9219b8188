// Whether an output stream is an interactive terminal, so a program may
// rewrite a status line in place instead of printing one line per update.
#ifndef TOOLS_TERMINAL_H_
#define TOOLS_TERMINAL_H_

#include <cstdio>

bool IsTerminal(FILE* stream);

#endif  // TOOLS_TERMINAL_H_
