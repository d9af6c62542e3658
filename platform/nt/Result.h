#pragma once

#include <ntdef.h>

#include <optional>
#include <utility>

namespace nt {

// The kernel's internal value-or-error: a value, or the NTSTATUS that explains its absence.
struct Failure {
    NTSTATUS status;
};

inline Failure fail(NTSTATUS status)
{
    return Failure{status};
}

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Failure failure) : status_(failure.status) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    NTSTATUS status() const { return status_; }

    T &value() & { return *value_; }
    T &&value() && { return std::move(*value_); }
    T &operator*() & { return *value_; }
    T *operator->() { return &*value_; }

private:
    std::optional<T> value_;
    NTSTATUS status_ = STATUS_SUCCESS;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : status_(failure.status) {}

    bool ok() const { return NT_SUCCESS(status_); }
    explicit operator bool() const { return ok(); }
    NTSTATUS status() const { return status_; }

private:
    NTSTATUS status_ = STATUS_SUCCESS;
};

} // namespace nt
