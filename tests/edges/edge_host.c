/*
 * A careless host at the edges of its life, knowing no class of ours: it
 * binds the two exports by name and calls the table by position.
 * Usage: edge_host LIBRARY PORT MODE, PORT being a substitute server on
 * 127.0.0.1 that sends plates for channel number 1. MODE:
 *   exit            exit(0) while models are open, started and receiving,
 *                   with exit work of its own (registered before the load)
 *                   that takes a while;
 *   unload-open     unloads the library while a model is open, checks that
 *                   the model still answers, then closes and releases it
 *                   through the export it saved;
 *   unload-started  the same while the model is started and receiving:
 *                   frames keep arriving after the unload.
 * After a release that follows the unload, the Windows module must go.
 * Exit status 0: all held.
 */
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>
#if defined(_WIN64)
#define THISCALL
#else
#define THISCALL __attribute__((thiscall))
#endif
/* One destructor slot, as Microsoft's compiler lays the table out. */
#define SLOT(position) (position)
static void* LoadPlugin(const char* path) { return LoadLibraryA(path); }
static bool UnloadPlugin(void* library) {
  return FreeLibrary((HMODULE)library) != 0;
}
static void* Export(void* library, const char* name) {
  return (void*)GetProcAddress((HMODULE)library, name);
}
static void SleepMs(int ms) { Sleep((DWORD)ms); }
/* The module of that file name is gone from the process. */
static bool Unmapped(const char* path) {
  const char* name = strrchr(path, '\\');
  return GetModuleHandleA(name != NULL ? name + 1 : path) == NULL;
}
#else
#include <dlfcn.h>
#include <time.h>
#define THISCALL
/* GCC's two destructor slots come first: every position moves by one. */
#define SLOT(position) ((position) + 1)
static void* LoadPlugin(const char* path) {
  return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}
static bool UnloadPlugin(void* library) { return dlclose(library) == 0; }
static void* Export(void* library, const char* name) {
  return dlsym(library, name);
}
static void SleepMs(int ms) {
  struct timespec delay = {ms / 1000, (long)(ms % 1000) * 1000000L};
  nanosleep(&delay, NULL);
}
/* The library stays loaded for the rest of the process. */
static bool Unmapped(const char* path) {
  (void)path;
  return true;
}
#endif

typedef void* (*CreateFn)(void);
typedef bool (*ReleaseFn)(void* model);
typedef void (*MetadataFn)(int64_t model_id, int64_t channel_id,
                           const char* text, int length, void* context);
typedef void (*NotifyFn)(int64_t model_id, int code, void* context);

typedef bool(THISCALL* VoidOp)(void* self);
typedef bool(THISCALL* PtrOp)(void* self, void* out);
typedef bool(THISCALL* PtrIntOp)(void* self, void* in, int count);
typedef bool(THISCALL* BoolOp)(void* self, bool value);
typedef bool(THISCALL* Int64Op)(void* self, int64_t value);
typedef bool(THISCALL* Int64PtrIntOp)(void* self, int64_t id, void* in,
                                      int count);
typedef bool(THISCALL* AddChannelOp)(void* self, int64_t parent, int64_t id,
                                     const char* type_id);
typedef bool(THISCALL* CallbackOp)(void* self, void* fn, void* context);

/* Table positions, as the host counts them. */
enum {
  kOpenModel = 1,
  kCloseModel = 2,
  kSetModelId = 12,
  kStartModel = 14,
  kStopModel = 15,
  kGetModelState = 16,
  kAddChannel = 26,
  kSetModelSettings = 34,
  kSetChannelSettings = 37,
  kSetMetadataCallback = 40,
  kSetNotifyCallback = 41,
};

enum { kValueSize = 322, kValueAt = 65, kPromptMs = 10000 };
static const int64_t kModelId = 0x0ED9E;
static const int64_t kChannelId = 0x0ED9E01;

static int failures = 0;

#define CHECK(cond)                                                      \
  do {                                                                   \
    if (!(cond)) {                                                       \
      fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                        \
    }                                                                    \
  } while (0)

static void* Slot(void* model, int position) {
  void** table = *(void***)model;
  return table[SLOT(position)];
}

/* Frames delivered so far; the callback runs on the plug-in's threads. */
static int frames = 0;
/* A null context would ask for no messages. */
static int callback_context;

static int Frames(void) { return __atomic_load_n(&frames, __ATOMIC_SEQ_CST); }

static void OnMetadata(int64_t model_id, int64_t channel_id, const char* text,
                       int length, void* context) {
  (void)model_id, (void)channel_id, (void)text, (void)length, (void)context;
  __atomic_add_fetch(&frames, 1, __ATOMIC_SEQ_CST);
}

static void OnNotify(int64_t model_id, int code, void* context) {
  (void)model_id, (void)code, (void)context;
}

/* Waits up to kPromptMs for more than floor frames. */
static bool FramesPass(int floor) {
  for (int waited = 0; waited < kPromptMs && Frames() <= floor; waited += 10) {
    SleepMs(10);
  }
  return Frames() > floor;
}

/* The host's own exit work, slow as a host's often is. */
static void SlowExitWork(void) { SleepMs(40); }

/* A model pointed at the server, with one channel for number 1, opened. */
static void* OpenedModel(CreateFn create, int port) {
  void* model = create();
  CHECK(model != NULL);
  if (model == NULL) return NULL;
  char settings[2 * kValueSize];
  memset(settings, 0, sizeof(settings));
  strcpy(settings, "ModelLPRServerIP");
  strcpy(settings + kValueAt, "127.0.0.1");
  strcpy(settings + kValueSize, "ModelLPRServerPort");
  snprintf(settings + kValueSize + kValueAt, 257, "%d", port);
  char channel[kValueSize];
  memset(channel, 0, sizeof(channel));
  strcpy(channel, "VedUriEditGlobalID");
  strcpy(channel + kValueAt, "1");
  CHECK(((Int64Op)Slot(model, kSetModelId))(model, kModelId));
  CHECK(((PtrIntOp)Slot(model, kSetModelSettings))(model, settings, 2));
  CHECK(((AddChannelOp)Slot(model, kAddChannel))(model, kModelId, kChannelId,
                                                 "ID_VED_URI_CH_PLATE"));
  CHECK(((Int64PtrIntOp)Slot(model, kSetChannelSettings))(model, kChannelId,
                                                          channel, 1));
  CHECK(((CallbackOp)Slot(model, kSetMetadataCallback))(
      model, (void*)OnMetadata, &callback_context));
  CHECK(((CallbackOp)Slot(model, kSetNotifyCallback))(model, (void*)OnNotify,
                                                      &callback_context));
  CHECK(((VoidOp)Slot(model, kOpenModel))(model));
  return model;
}

static int StateOf(void* model) {
  int state = -1;
  CHECK(((PtrOp)Slot(model, kGetModelState))(model, &state));
  return state;
}

/* Unloads with the model alive; the model goes on, and its release through
 * the saved export lets the library go. */
static void UnloadTooEarly(void* library, const char* path, void* model,
                           ReleaseFn release, bool started) {
  CHECK(UnloadPlugin(library));
  /* The worker cycles meanwhile, and the receiver reads. */
  SleepMs(300);
  CHECK(StateOf(model) == (started ? 1 : 0));
  if (started) {
    CHECK(FramesPass(Frames() + 3));
    CHECK(((BoolOp)Slot(model, kStopModel))(model, true));
  }
  CHECK(((VoidOp)Slot(model, kCloseModel))(model));
  CHECK(release(model));
  bool gone = Unmapped(path);
  for (int waited = 0; waited < kPromptMs && !gone; waited += 10) {
    SleepMs(10);
    gone = Unmapped(path);
  }
  CHECK(gone);
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr,
            "usage: edge_host LIBRARY PORT exit|unload-open|"
            "unload-started\n");
    return 2;
  }
  const char* path = argv[1];
  const int port = atoi(argv[2]);
  const char* mode = argv[3];
  const bool exits = strcmp(mode, "exit") == 0;
  if (exits) atexit(&SlowExitWork);
  void* library = LoadPlugin(path);
  if (library == NULL) {
    fprintf(stderr, "%s did not load\n", path);
    return 2;
  }
  CreateFn create = (CreateFn)Export(library, "CreatePluginModel");
  ReleaseFn release = (ReleaseFn)Export(library, "ReleasePluginModel");
  CHECK(create != NULL && release != NULL);
  if (create == NULL || release == NULL) return 1;

  if (exits) {
    /* Two receiving, one only open, one only made; the host keeps them, as
     * a host does, up to its end. */
    static void* models[4];
    void* first = models[0] = OpenedModel(create, port);
    void* second = models[1] = OpenedModel(create, port);
    CHECK((models[2] = OpenedModel(create, port)) != NULL);
    CHECK((models[3] = create()) != NULL);
    if (first == NULL || second == NULL) return 1;
    CHECK(((BoolOp)Slot(first, kStartModel))(first, true));
    CHECK(((BoolOp)Slot(second, kStartModel))(second, false));
    CHECK(FramesPass(5));
    if (failures != 0) return 1;
    exit(0);
  }
  void* model = OpenedModel(create, port);
  if (model == NULL) return 1;
  const bool started = strcmp(mode, "unload-started") == 0;
  if (started) {
    CHECK(((BoolOp)Slot(model, kStartModel))(model, true));
    CHECK(FramesPass(3));
  } else {
    CHECK(strcmp(mode, "unload-open") == 0);
  }
  if (failures != 0) return 1;
  UnloadTooEarly(library, path, model, release, started);
  if (failures == 0) printf("edge host %s: all checks held\n", mode);
  return failures == 0 ? 0 : 1;
}
