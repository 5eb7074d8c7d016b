#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace sb {

// Base of everything a weak reference can point at. The token dies with the object, and
// every Ref to it reads null from then on.
class Object {
  public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    // Made when the first reference is: most of a city's objects are never referred to, and
    // a token each would cost an allocation per object while the scene loads.
    const std::shared_ptr<char>& aliveToken() const {
        if (!alive_) alive_ = std::make_shared<char>(0);
        return alive_;
    }
    // Name used in messages: the object's name, or the component's type and object.
    virtual std::string describe() const = 0;

  private:
    mutable std::shared_ptr<char> alive_;
};

// Thrown by Ref's -> and * on a reference whose target is gone (or was never set). The World
// catches it around every callback, logs it, and goes on with the next one.
class NullReference : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

[[noreturn]] void throwNullReference(const char* typeName);

// A weak reference: reads as null once its target is destroyed, never dangles.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { reset(target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        reset(other.get());
    }

    void reset(T* target = nullptr) {
        ptr_ = target;
        if (target) {
            alive_ = static_cast<const Object*>(target)->aliveToken();
        } else {
            alive_.reset();
        }
    }

    T* get() const { return alive_.expired() ? nullptr : ptr_; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return checked(); }
    T& operator*() const { return *checked(); }
    // True when it was set to something that has since been destroyed.
    bool wasDestroyed() const { return ptr_ != nullptr && alive_.expired(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

  private:
    T* checked() const {
        T* p = get();
        if (!p) throwNullReference(typeid(T).name());
        return p;
    }

    T* ptr_ = nullptr;
    std::weak_ptr<char> alive_;
};

}  // namespace sb
