// TComponent: the owner of other components, and the loading and designing states.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ui {

class TComponent {
 public:
  explicit TComponent(TComponent* owner);
  // Destroys the owned components in the reverse order of ownership.
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  // The owned components, in the order of ownership.
  const std::vector<TComponent*>& Components() const { return components_; }

  std::string Name;

  // Set while the component's settings are read from a layout.
  bool Loading() const { return loading_; }
  // Set inside a form designer; never set in the program.
  bool Designing() const { return designing_; }
  void SetLoading(bool on) { loading_ = on; }
  void SetDesigning(bool on) { designing_ = on; }

  // The after-loading notification: runs once the layout's settings have been read.
  // The base leaves the loading state.
  virtual void Loaded();

  // Takes ownership of `child`, whose Owner() must be this. A child made while this
  // component is loading is loading as well.
  void InsertComponent(std::unique_ptr<TComponent> child);

 private:
  TComponent* owner_;
  bool loading_ = false;
  bool designing_ = false;
  std::vector<TComponent*> components_;
  std::vector<std::unique_ptr<TComponent>> owned_;
};

// Makes a T owned by `owner` and returns it; T's constructor takes the owner first.
template <class T, class... Args>
T& Make(TComponent& owner, Args&&... args) {
  auto child = std::make_unique<T>(&owner, std::forward<Args>(args)...);
  T& ref = *child;
  owner.InsertComponent(std::move(child));
  return ref;
}

}  // namespace ui
