#pragma once
// Replaces the window layer's services for one test and puts the previous
// ones back at its end.

#include "platform/ui/Services.h"

class ScopedServices {
 public:
  ScopedServices() : saved_(platform::ui::CurrentServices()) {}
  ScopedServices(const ScopedServices&) = delete;
  ScopedServices& operator=(const ScopedServices&) = delete;
  ~ScopedServices() { platform::ui::CurrentServices() = saved_; }

  platform::ui::Services& operator*() { return platform::ui::CurrentServices(); }
  platform::ui::Services* operator->() { return &platform::ui::CurrentServices(); }

 private:
  platform::ui::Services saved_;
};
