/*
 * Reads the version resource of shipped files as an installer does
 * (GetFileVersionInfo, VerQueryValue).
 * Usage: version_info VERSION COMMENTS FILE...
 * Exit status 0: every FILE carries VERSION as its fixed and its text file
 * and product versions, COMMENTS (the commit it was built from) as its
 * Comments, its own name as OriginalFilename, and a description, a product
 * name and a copyright.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

/* Each failed test prints a line to standard error and adds one to this counter, so checking goes
   on after most failures and one run reports on every file given. Check loads the version block of
   a file into one heap buffer and compares first the binary version numbers, then the text
   entries. The pointers that VerQueryValueA hands back lead into that buffer, so it is freed only
   after the last text has been compared. */
static int failures = 0;

static void Fail(const char* file, const char* what) {
  fprintf(stderr, "%s: %s\n", file, what);
  ++failures;
}

/* The path names the string table by language and code page, four hex digits each: 0x0409 and
   0x04b0 give the table 040904b0. A missing or empty value comes back as "" and not NULL, so the
   caller can print and compare it directly. */
static const char* Text(void* info, WORD language, WORD code_page,
                        const char* key) {
  char path[128];
  char* value = NULL;
  UINT length = 0;
  snprintf(path, sizeof(path), "\\StringFileInfo\\%04x%04x\\%s", language,
           code_page, key);
  if (!VerQueryValueA(info, path, (void**)&value, &length) || length == 0) {
    return "";
  }
  return value;
}

static void Check(const char* file, const char* version, const char* comments) {
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(file, &handle);
  void* info = size != 0 ? malloc(size) : NULL;
  if (info == NULL || !GetFileVersionInfoA(file, 0, size, info)) {
    Fail(file, "no version resource");
    free(info);
    return;
  }
  unsigned parts[4] = {0, 0, 0, 0};
  sscanf(version, "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]);
  DWORD ms = (DWORD)(parts[0] << 16 | parts[1]);
  DWORD ls = (DWORD)(parts[2] << 16 | parts[3]);
  VS_FIXEDFILEINFO* fixed = NULL;
  UINT length = 0;
  if (!VerQueryValueA(info, "\\", (void**)&fixed, &length) ||
      length < sizeof(*fixed) || fixed->dwSignature != 0xFEEF04BD) {
    Fail(file, "no fixed file information");
  } else if (fixed->dwFileVersionMS != ms || fixed->dwFileVersionLS != ls ||
             fixed->dwProductVersionMS != ms ||
             fixed->dwProductVersionLS != ls) {
    Fail(file, "fixed file or product version differs");
  }
  WORD* translation = NULL;
  if (!VerQueryValueA(info, "\\VarFileInfo\\Translation", (void**)&translation,
                      &length) ||
      length < 2 * sizeof(WORD)) {
    Fail(file, "no translation");
    free(info);
    return;
  }
  const char* name = strrchr(file, '/');
  const char* backslash = strrchr(file, '\\');
  if (backslash != NULL && (name == NULL || backslash > name)) name = backslash;
  name = name != NULL ? name + 1 : file;
  struct {
    const char* key;
    const char* expected; /* NULL: any text that is not empty */
  } rows[] = {{"FileVersion", version},  {"ProductVersion", version},
              {"Comments", comments},    {"OriginalFilename", name},
              {"FileDescription", NULL}, {"ProductName", NULL},
              {"LegalCopyright", NULL}};
  for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
    const char* value = Text(info, translation[0], translation[1], rows[i].key);
    printf("%s: %s=%s\n", name, rows[i].key, value);
    if (rows[i].expected != NULL ? strcmp(value, rows[i].expected) != 0
                                 : value[0] == '\0') {
      Fail(file, rows[i].key);
    }
  }
  free(info);
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: version_info VERSION COMMENTS FILE...\n");
    return 2;
  }
  for (int i = 3; i < argc; ++i) Check(argv[i], argv[1], argv[2]);
  return failures == 0 ? 0 : 1;
}
