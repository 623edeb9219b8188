// The one form in which a model is made (CreatePluginModel, the tests):
// ModelInstance<Model> is the most derived class of every model, and its
// destructor closes the model and ends its worker before any part of the
// model is destroyed. A worker ended by a base's destructor could still be
// calling a hook of a part already gone, through a table of virtual
// operations that the destruction is changing under it.
#ifndef PLUGIN_MODEL_INSTANCE_H_
#define PLUGIN_MODEL_INSTANCE_H_

#include <memory>
#include <utility>

#include "sysutils/module_keep.h"

template <class Model>
class ModelInstance final : public Model {
 public:
  template <typename... Args>
  explicit ModelInstance(Args&&... args) : Model(std::forward<Args>(args)...) {}
  ~ModelInstance() override { this->EndBeforeDestruction(); }
  ModelInstance(const ModelInstance&) = delete;
  ModelInstance& operator=(const ModelInstance&) = delete;

  // A model the host holds keeps the library loaded for as long as it lives
  // (CreatePluginModel gives it the keep). The release takes the keep out
  // first, so that it is let go only once the model is gone.
  void HoldModule(std::unique_ptr<SysUtils::ModuleKeep> keep) {
    keep_ = std::move(keep);
  }
  std::unique_ptr<SysUtils::ModuleKeep> TakeModuleKeep() {
    return std::move(keep_);
  }

 private:
  void MadeAsModelInstance() final {}

  std::unique_ptr<SysUtils::ModuleKeep> keep_;
};

#endif  // PLUGIN_MODEL_INSTANCE_H_
