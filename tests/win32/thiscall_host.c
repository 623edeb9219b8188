/*
 * A host as a Microsoft-compiled program sees vedurimds.dll: it knows no C++
 * class of ours, binds the two exports by name, reads the table of the object
 * it gets, calls slot p as thiscall (on x64, the one convention there is)
 * and reads records at fixed byte offsets.
 * Usage: thiscall_host PORT [loss|wrap], PORT being a substitute server on
 * 127.0.0.1 that sends plates for channel numbers 1, 2 and 3; with "loss" the
 * server drops every connection after a few messages, and the model must
 * notice it and come back by itself; with "wrap" the system's 32-bit tick
 * wraps during the run (a time namespace sets it), and starts and stops must
 * be handled on both sides of the wrap. Linked with an 8 MiB default stack,
 * so that a plug-in thread which took the program's default would show it.
 * Exit status 0: all held.
 */
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <winsock2.h> /* brings windows.h, in the order Winsock needs */

#if defined(_WIN64)
#define THISCALL
#else
#define THISCALL __attribute__((thiscall))
#endif

typedef void* (*CreateFn)(void);
typedef bool (*ReleaseFn)(void* model);
typedef void (*MetadataFn)(int64_t model_id, int64_t channel_id,
                           const char* text, int length, void* context);
typedef void (*NotifyFn)(int64_t model_id, int code, void* context);

typedef void*(THISCALL* DestroyOp)(void* self, unsigned flags);
typedef bool(THISCALL* VoidOp)(void* self);
typedef bool(THISCALL* PtrOp)(void* self, void* out);
typedef bool(THISCALL* PtrIntOp)(void* self, void* out, int count);
typedef bool(THISCALL* PtrPtrOp)(void* self, void* out, void* count);
typedef bool(THISCALL* BoolOp)(void* self, bool value);
typedef bool(THISCALL* Int64Op)(void* self, int64_t value);
typedef bool(THISCALL* Int64PtrOp)(void* self, int64_t id, void* out);
typedef bool(THISCALL* Int64PtrIntOp)(void* self, int64_t id, void* p,
                                      int count);
typedef bool(THISCALL* AddChannelOp)(void* self, int64_t parent, int64_t id,
                                     const char* type_id);
typedef bool(THISCALL* CallbackOp)(void* self, void* fn, void* context);

/* Table positions, as the host counts them. */
enum {
  kDestructor = 0,
  kOpenModel = 1,
  kCloseModel = 2,
  kGetModelInfo = 3,
  kGetModelType = 4,
  kGetChannelTypeIdCount = 5,
  kGetChannelTypeIds = 6,
  kGetModelId = 11,
  kSetModelId = 12,
  kStartModel = 14,
  kStopModel = 15,
  kGetModelState = 16,
  kGetChildChannelCount = 17,
  kAddChannel = 26,
  kGetModelPropertyInfos = 28,
  kFreeModelPropertyInfos = 29,
  kGetChannelPropertyInfos = 30,
  kFreeChannelPropertyInfos = 31,
  kGetModelSettingCount = 32,
  kGetModelSettings = 33,
  kSetModelSettings = 34,
  kGetChannelSettings = 36,
  kSetChannelSettings = 37,
  kSetMetadataCallback = 40,
  kSetNotifyCallback = 41,
  kGetLastErrorText = 42,
  kGetNotifyCodeCount = 45,
};

/* Record sizes and offsets: a field after a pointer moves by what the
 * pointer grows beyond 4 bytes. */
enum {
  kPtrGrowth = sizeof(void*) - 4,
  kModelInfoSize = 937,
  kVersionAt = 65,
  kPropDescSize = 140 + kPtrGrowth,
  kPropKindAt = 132,
  kPropDetailsAt = 136,
  kLineEditTextAt = 8,
  kChannelDescListAt = 68,
  kChannelDescCountAt = 72 + kPtrGrowth,
  kValueSize = 322,
  kValueAt = 65,
};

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
  return table[position];
}

static const int64_t kModelId = 0x0123456789ABCDEFLL;
static const int64_t kChannelOne = -0x10000000000LL - 101; /* high bits set */
static const int64_t kChannelTwo = 0x20000000066LL;

/* What the callbacks saw; they run on the plug-in's threads. */
static volatile LONG messages_one = 0;
static volatile LONG messages_two = 0;
static volatile LONG misrouted = 0;
static volatile LONG notify_3600 = 0;
static volatile LONG notify_3601 = 0;
static volatile LONG bad_ids = 0;
static int callback_context;

/* The stack each plug-in thread reserved, as its callbacks measured it. */
enum { kPluginStackReserve = 128 * 1024, kMaxPluginThreads = 16 };
static CRITICAL_SECTION stacks_lock;
static DWORD stack_threads[kMaxPluginThreads];
static SIZE_T stack_reserves[kMaxPluginThreads];
static int stack_thread_count = 0;

/* From the allocation base of the calling thread's stack to the end of the
 * last region of that allocation: what the thread reserved. */
static SIZE_T CurrentStackReserve(void) {
  char here = 0;
  MEMORY_BASIC_INFORMATION info;
  if (VirtualQuery(&here, &info, sizeof(info)) != sizeof(info)) return 0;
  char* const base = (char*)info.AllocationBase;
  char* end = base;
  while (VirtualQuery(end, &info, sizeof(info)) == sizeof(info) &&
         info.AllocationBase == base) {
    end += info.RegionSize;
  }
  return (SIZE_T)(end - base);
}

static void NoteStack(void) {
  const DWORD thread = GetCurrentThreadId();
  EnterCriticalSection(&stacks_lock);
  int i = 0;
  while (i < stack_thread_count && stack_threads[i] != thread) ++i;
  if (i == stack_thread_count && i < kMaxPluginThreads) {
    stack_threads[i] = thread;
    stack_reserves[i] = CurrentStackReserve();
    ++stack_thread_count;
  }
  LeaveCriticalSection(&stacks_lock);
}

static DWORD WINAPI MeasureStack(void* out) {
  *(SIZE_T*)out = CurrentStackReserve();
  return 0;
}

/* What this system gives a thread that reserves the plug-in's size: the size
 * itself on Windows, wine's floor of 1 MiB under wine. */
static SIZE_T ReferenceStackReserve(void) {
  SIZE_T reserve = 0;
  HANDLE thread =
      CreateThread(NULL, kPluginStackReserve, MeasureStack, &reserve,
                   STACK_SIZE_PARAM_IS_A_RESERVATION, NULL);
  if (thread == NULL) return 0;
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return reserve;
}

/* The worker's and the receiver's callbacks both ran, on stacks no larger
 * than a thread of the plug-in's size gets, whatever the program's default. */
static void CheckStacks(void) {
  const SIZE_T reference = ReferenceStackReserve();
  CHECK(reference > 0 && reference < CurrentStackReserve());
  EnterCriticalSection(&stacks_lock);
  CHECK(stack_thread_count >= 2);
  for (int i = 0; i < stack_thread_count; ++i) {
    if (stack_reserves[i] > reference) {
      fprintf(stderr, "thread %lu reserved %lu KiB of stack, not %lu KiB\n",
              (unsigned long)stack_threads[i],
              (unsigned long)(stack_reserves[i] / 1024),
              (unsigned long)(reference / 1024));
    }
    CHECK(stack_reserves[i] > 0 && stack_reserves[i] <= reference);
  }
  LeaveCriticalSection(&stacks_lock);
}

static bool CarriesNumber(const char* text, int length, const char* element) {
  char copy[4096];
  if (length <= 0 || length >= (int)sizeof(copy)) return false;
  memcpy(copy, text, (size_t)length);
  copy[length] = '\0';
  return strstr(copy, element) != NULL && strstr(copy, "</OMSG>") != NULL;
}

static void OnMetadata(int64_t model_id, int64_t channel_id, const char* text,
                       int length, void* context) {
  NoteStack();
  if (model_id != kModelId || context != &callback_context) {
    InterlockedIncrement(&bad_ids);
  }
  if (channel_id == kChannelOne && CarriesNumber(text, length, ">1<")) {
    InterlockedIncrement(&messages_one);
  } else if (channel_id == kChannelTwo && CarriesNumber(text, length, ">2<")) {
    InterlockedIncrement(&messages_two);
  } else {
    InterlockedIncrement(&misrouted);
  }
}

static void OnNotify(int64_t model_id, int code, void* context) {
  NoteStack();
  if (model_id != kModelId || context != &callback_context) {
    InterlockedIncrement(&bad_ids);
  }
  if (code == 3600) InterlockedIncrement(&notify_3600);
  if (code == 3601) InterlockedIncrement(&notify_3601);
}

/* A loopback port nobody listens on: bound, then closed. */
static int UnusedPort(void) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in address;
  int length = sizeof(address);
  memset(&address, 0, sizeof(address));
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (s == INVALID_SOCKET ||
      bind(s, (struct sockaddr*)&address, sizeof(address)) != 0 ||
      getsockname(s, (struct sockaddr*)&address, &length) != 0) {
    return 0;
  }
  closesocket(s);
  return ntohs(address.sin_port);
}

static void PointAtPort(void* model, int port) {
  char records[2 * kValueSize];
  memset(records, 0, sizeof(records));
  strcpy(records, "ModelLPRServerIP");
  strcpy(records + kValueAt, "127.0.0.1");
  strcpy(records + kValueSize, "ModelLPRServerPort");
  snprintf(records + kValueSize + kValueAt, 257, "%d", port);
  CHECK(((PtrIntOp)Slot(model, kSetModelSettings))(model, records, 2));
}

static void CheckIdentity(void* model) {
  char info[kModelInfoSize + 8];
  int type = 0;
  int count = 0;
  char ids[65];
  memset(info, 'x', sizeof(info));
  CHECK(((PtrOp)Slot(model, kGetModelInfo))(model, info));
  CHECK(strcmp(info, "ID_VED_URI") == 0);
  CHECK(strcmp(info + kVersionAt, "2.3.1.0") == 0);
  CHECK(info[kModelInfoSize] == 'x'); /* nothing written past the record */
  CHECK(((PtrOp)Slot(model, kGetModelType))(model, &type));
  CHECK(type == 4);
  CHECK(((PtrOp)Slot(model, kGetChannelTypeIdCount))(model, &count));
  CHECK(count == 1);
  CHECK(((PtrIntOp)Slot(model, kGetChannelTypeIds))(model, ids, 1));
  CHECK(strcmp(ids, "ID_VED_URI_CH_PLATE") == 0);
  count = 0;
  CHECK(((PtrPtrOp)Slot(model, kGetNotifyCodeCount))(model, "ID_VED_URI",
                                                     &count));
  CHECK(count == 2);
}

static void CheckModelId(void* model) {
  int64_t id = 0;
  CHECK(((Int64Op)Slot(model, kSetModelId))(model, kModelId));
  CHECK(((PtrOp)Slot(model, kGetModelId))(model, &id));
  CHECK(id == kModelId);
}

static void CheckDescriptions(void* model) {
  char* records = NULL;
  int count = 0;
  CHECK(
      ((PtrPtrOp)Slot(model, kGetModelPropertyInfos))(model, &records, &count));
  CHECK(count == 2 && records != NULL);
  if (count == 2 && records != NULL) {
    const char* ip = records;
    const char* port = records + kPropDescSize;
    const char* details = *(char* const*)(ip + kPropDetailsAt);
    CHECK(strcmp(ip, "ModelLPRServerIP") == 0);
    CHECK(strcmp(port, "ModelLPRServerPort") == 0);
    CHECK(details != NULL &&
          strcmp(details + kLineEditTextAt, "127.0.0.1") == 0);
    details = *(char* const*)(port + kPropDetailsAt);
    CHECK(details != NULL && *(const int64_t*)details == 7000);
    CHECK(*(const int32_t*)(ip + kPropKindAt) !=
          *(const int32_t*)(port + kPropKindAt));
  }
  CHECK(
      ((PtrIntOp)Slot(model, kFreeModelPropertyInfos))(model, &records, count));

  char* types = NULL;
  count = 0;
  CHECK(
      ((PtrPtrOp)Slot(model, kGetChannelPropertyInfos))(model, &types, &count));
  CHECK(count == 1 && types != NULL);
  if (count == 1 && types != NULL) {
    const char* list = *(char* const*)(types + kChannelDescListAt);
    CHECK(strcmp(types, "ID_VED_URI_CH_PLATE") == 0);
    CHECK(*(const int32_t*)(types + kChannelDescCountAt) == 1);
    CHECK(list != NULL && strcmp(list, "VedUriEditGlobalID") == 0);
  }
  CHECK(
      ((PtrIntOp)Slot(model, kFreeChannelPropertyInfos))(model, &types, count));
}

static void CheckSettings(void* model) {
  char values[2 * kValueSize];
  int count = 0;
  CHECK(((PtrOp)Slot(model, kGetModelSettingCount))(model, &count));
  CHECK(count == 2);
  CHECK(((PtrIntOp)Slot(model, kGetModelSettings))(model, values, 2));
  CHECK(strcmp(values, "ModelLPRServerIP") == 0);
  CHECK(strcmp(values + kValueAt, "127.0.0.1") == 0);
  CHECK(strcmp(values + kValueSize + kValueAt, "7000") == 0);
}

/* Two channels: one mapped to number 1, one to number 2; 3 reaches none. */
static void AddChannels(void* model) {
  const int64_t ids[2] = {kChannelOne, kChannelTwo};
  const char* numbers[2] = {"1", "2"};
  int count = 0;
  for (int i = 0; i < 2; ++i) {
    char value[kValueSize];
    char back[kValueSize];
    memset(value, 0, sizeof(value));
    memset(back, 0, sizeof(back));
    strcpy(value, "VedUriEditGlobalID");
    strcpy(value + kValueAt, numbers[i]);
    CHECK(((AddChannelOp)Slot(model, kAddChannel))(model, kModelId, ids[i],
                                                   "ID_VED_URI_CH_PLATE"));
    CHECK(((Int64PtrIntOp)Slot(model, kSetChannelSettings))(model, ids[i],
                                                            value, 1));
    CHECK(((Int64PtrIntOp)Slot(model, kGetChannelSettings))(model, ids[i], back,
                                                            1));
    CHECK(strcmp(back + kValueAt, numbers[i]) == 0);
  }
  CHECK(((Int64PtrOp)Slot(model, kGetChildChannelCount))(model, kModelId,
                                                         &count));
  CHECK(count == 2);
}

static void CheckRefusedStart(void* model) {
  char text[257];
  PointAtPort(model, UnusedPort());
  CHECK(!((BoolOp)Slot(model, kStartModel))(model, true));
  memset(text, 0, sizeof(text));
  CHECK(((PtrOp)Slot(model, kGetLastErrorText))(model, text));
  CHECK(strcmp(text, "Failed to connect to target VED URI.") == 0);
  CHECK(((BoolOp)Slot(model, kStopModel))(model, true));
}

static void CheckRunning(void* model, int port) {
  int state = -1;
  PointAtPort(model, port);
  CHECK(((BoolOp)Slot(model, kStartModel))(model, true));
  CHECK(((PtrOp)Slot(model, kGetModelState))(model, &state));
  CHECK(state == 1);
  for (int waited = 0; waited < 20000; waited += 50) {
    if (messages_one >= 3 && messages_two >= 3) break;
    Sleep(50);
  }
  CHECK(messages_one >= 3);
  CHECK(messages_two >= 3);
  CHECK(((BoolOp)Slot(model, kStopModel))(model, true));
  CHECK(((PtrOp)Slot(model, kGetModelState))(model, &state));
  CHECK(state == 0);
  /* The stop's code may follow the state change that ended the wait. */
  for (int waited = 0; waited < 5000 && notify_3600 == 0; waited += 50) {
    Sleep(50);
  }
  CHECK(misrouted == 0);
  CHECK(bad_ids == 0);
  CHECK(notify_3601 >= 1);
  CHECK(notify_3600 >= 1);
  CheckStacks();
}

/* Waits up to ms for *counter to exceed floor. */
static bool WaitAbove(volatile LONG* counter, LONG floor, int ms) {
  for (int waited = 0; waited < ms && *counter <= floor; waited += 50) {
    Sleep(50);
  }
  return *counter > floor;
}

/* The server closes after a few messages: after the loss window the model
 * reports the loss, connects again and delivers again, all on its own. */
static void CheckReconnects(void* model, int port) {
  PointAtPort(model, port);
  CHECK(((BoolOp)Slot(model, kStartModel))(model, true));
  CHECK(WaitAbove(&messages_one, 0, 5000));
  /* The start's two 3601 (receiver, worker), the worker's perhaps after the
   * start returned: a later one is the reconnection's. */
  CHECK(WaitAbove(&notify_3601, 1, 5000));
  const LONG restored = notify_3601;
  CHECK(WaitAbove(&notify_3600, 0, 20000));
  CHECK(WaitAbove(&notify_3601, restored, 5000));
  const LONG delivered = messages_one + messages_two;
  CHECK(WaitAbove(&messages_one, messages_one, 5000));
  CHECK(messages_one + messages_two > delivered);
  CHECK(((BoolOp)Slot(model, kStopModel))(model, true));
  CHECK(misrouted == 0);
  CHECK(bad_ids == 0);
}

static int StateOf(void* model) {
  int state = -1;
  ((PtrOp)Slot(model, kGetModelState))(model, &state);
  return state;
}

/* Waits up to ms for the model's state. */
static bool WaitForState(void* model, int state, int ms) {
  for (int waited = 0; waited < ms && StateOf(model) != state; waited += 50) {
    Sleep(50);
  }
  return StateOf(model) == state;
}

/* Started the first time before the wrap; the second time after it, without
 * waits, so that a worker dozing through the wrap fails the check instead of
 * hanging the host. */
static void CheckAcrossTheWrap(void* model, int port) {
  const DWORD before = GetTickCount();
  CHECK(before > 0xFFFFFFFFu - 60000u); /* run in a namespace near the wrap */
  if (before <= 0xFFFFFFFFu - 60000u) return;
  PointAtPort(model, port);
  CHECK(((BoolOp)Slot(model, kStartModel))(model, true));
  CHECK(((BoolOp)Slot(model, kStopModel))(model, true));
  CHECK(GetTickCount() >= before); /* both done before the wrap */
  for (int waited = 0; waited < 90000 && GetTickCount() >= before;
       waited += 50) {
    Sleep(50);
  }
  CHECK(GetTickCount() < before);
  CHECK(((BoolOp)Slot(model, kStartModel))(model, false));
  CHECK(WaitForState(model, 1, 5000));
  CHECK(((BoolOp)Slot(model, kStopModel))(model, false));
  CHECK(WaitForState(model, 0, 5000));
}

int main(int argc, char** argv) {
  WSADATA wsa;
  const bool loss = argc == 3 && strcmp(argv[2], "loss") == 0;
  const bool wrap = argc == 3 && strcmp(argv[2], "wrap") == 0;
  if ((argc != 2 && !loss && !wrap) || WSAStartup(MAKEWORD(2, 2), &wsa) != 0) {
    fprintf(stderr, "usage: thiscall_host PORT [loss|wrap]\n");
    return 2;
  }
  InitializeCriticalSection(&stacks_lock);
  HMODULE library = LoadLibraryA("vedurimds.dll");
  if (library == NULL) {
    fprintf(stderr, "vedurimds.dll did not load\n");
    return 2;
  }
  CreateFn create =
      (CreateFn)(void*)GetProcAddress(library, "CreatePluginModel");
  ReleaseFn release =
      (ReleaseFn)(void*)GetProcAddress(library, "ReleasePluginModel");
  CHECK(create != NULL && release != NULL);
  if (create == NULL || release == NULL) return 1;

  void* model = create();
  void* other = create();
  CHECK(model != NULL && other != NULL && model != other);
  if (model == NULL || other == NULL) return 1;

  CheckIdentity(model);
  CheckModelId(model);
  CheckDescriptions(model);
  CheckSettings(model);
  AddChannels(model);
  CHECK(((CallbackOp)Slot(model, kSetMetadataCallback))(
      model, (void*)OnMetadata, &callback_context));
  CHECK(((CallbackOp)Slot(model, kSetNotifyCallback))(model, (void*)OnNotify,
                                                      &callback_context));
  CHECK(((VoidOp)Slot(model, kOpenModel))(model));
  if (wrap) {
    CheckAcrossTheWrap(model, atoi(argv[1]));
  } else if (loss) {
    CheckRefusedStart(model);
    CheckReconnects(model, atoi(argv[1]));
  } else {
    CheckRefusedStart(model);
    CheckRunning(model, atoi(argv[1]));
  }
  CHECK(((VoidOp)Slot(model, kCloseModel))(model));

  /* Slot 0 with bit 0 set destroys and frees; the other goes back by export. */
  CHECK(((DestroyOp)Slot(model, kDestructor))(model, 1u) == model);
  CheckIdentity(other);
  CHECK(release(other));
  CHECK(!release(NULL));

  CHECK(FreeLibrary(library));
  WSACleanup();
  if (failures == 0) printf("thiscall host: all checks held\n");
  return failures == 0 ? 0 : 1;
}
