// What a component puts back of its own when a read into its root is
// refused, beside its published values: the state a stream cannot name but
// its setters change (the rows a grid marks, its current cell, whether its
// columns follow its data set). `ReadComponentIntoRoot` asks every
// component it keeps before it changes it, and runs the step given after
// the published values and collections are back and the components have
// heard `Loaded` again.
#pragma once

#include <functional>

namespace vcl {

class IReadStateKeeper {
 public:
  // The step that puts back the state as it is now; empty when there is
  // nothing to keep. It must not fail (what it cannot put back it leaves).
  virtual std::function<void()> KeepReadState() = 0;

 protected:
  ~IReadStateKeeper() = default;
};

}  // namespace vcl
