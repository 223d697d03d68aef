// Ownership of a COM interface pointer: released when the owner goes.
#pragma once

template <class Interface>
class ComRef {
public:
    ComRef() = default;
    ~ComRef() {
        if (p_) p_->Release();
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;

    Interface* get() const { return p_; }
    Interface* operator->() const { return p_; }
    // Where a creating call puts the new pointer.
    void** out() { return reinterpret_cast<void**>(&p_); }

private:
    Interface* p_ = nullptr;
};
