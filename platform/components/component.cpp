#include "component.h"

#include <stdexcept>

namespace ui {

TComponent::TComponent(TComponent* owner) : owner_(owner) {}

TComponent::~TComponent() {
  // Last made, first gone: a component may rely on those made before it.
  while (!owned_.empty()) {
    std::unique_ptr<TComponent> last = std::move(owned_.back());
    owned_.pop_back();
    components_.pop_back();
    last.reset();
  }
}

void TComponent::Loaded() {
  loading_ = false;
}

void TComponent::InsertComponent(std::unique_ptr<TComponent> child) {
  if (child == nullptr || child->owner_ != this) {
    throw std::invalid_argument("InsertComponent: the component is not made for this owner");
  }
  if (loading_) {
    child->loading_ = true;
  }
  components_.push_back(child.get());
  owned_.push_back(std::move(child));
}

}  // namespace ui
