// The module's own imports of TlsAlloc and TlsFree, of the calls that make
// and close the runtime's events and semaphores, of those that make thread
// handles (_beginthreadex, and DuplicateHandle, with which the thread
// runtime keeps a handle for each thread it did not start), and of the C
// runtime's heap (malloc, calloc, realloc, free, _strdup), recorded: the
// linker routes every call the module's code (ours, the thread runtime's,
// APR's) makes through these imports to the recording layer (ld --wrap on
// the import symbols, named in module/CMakeLists.txt), which keeps a ledger
// of what was taken and not given back. The module's TlsFree frees only a slot
// it took, its free and realloc only a block it took. Any thread.
#ifndef MODULE_WIN32_RECORDED_IMPORTS_H_
#define MODULE_WIN32_RECORDED_IMPORTS_H_

// Closes every handle, frees every TLS slot and, last, every heap block the
// ledgers still hold.
// REQUIRES: none of the module's code runs after it (the module's last act
// at unload).
void GiveBackRecordedImports();

#endif  // MODULE_WIN32_RECORDED_IMPORTS_H_
