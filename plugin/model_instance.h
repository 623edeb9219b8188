// The one form in which a model is made (CreatePluginModel, the tests):
// ModelInstance<Model> is the most derived class of every model, and its
// destructor closes the model and ends its worker before any part of the
// model is destroyed. A worker ended by a base's destructor could still be
// calling a hook of a part already gone, through a table of virtual
// operations that the destruction is changing under it.
#ifndef PLUGIN_MODEL_INSTANCE_H_
#define PLUGIN_MODEL_INSTANCE_H_

#include <utility>

template <class Model>
class ModelInstance final : public Model {
 public:
  template <typename... Args>
  explicit ModelInstance(Args&&... args) : Model(std::forward<Args>(args)...) {}
  ~ModelInstance() override { this->EndBeforeDestruction(); }
  ModelInstance(const ModelInstance&) = delete;
  ModelInstance& operator=(const ModelInstance&) = delete;

 private:
  void MadeAsModelInstance() final {}
};

#endif  // PLUGIN_MODEL_INSTANCE_H_
