/* A library with the plug-in's two factory functions and nothing behind them:
 * what loading and unloading any library costs, the baseline of the reload
 * check. */
#if defined(_WIN32)
#define EMPTY_PLUGIN_EXPORT __declspec(dllexport)
#else
#define EMPTY_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

EMPTY_PLUGIN_EXPORT void* CreatePluginModel(void) { return 0; }

EMPTY_PLUGIN_EXPORT _Bool ReleasePluginModel(void* model) {
  (void)model;
  return 0;
}
