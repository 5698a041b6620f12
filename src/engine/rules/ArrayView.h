#pragma once
// ArrayView: a read-only view of a contiguous array: a rule's actions or an action's loops,
// kept in the rule collection's arena. Lists and vectors convert to it.

#include <QList>

#include <vector>

namespace Tesserin::Engine {

template <typename T> class ArrayView {
public:
    ArrayView() = default;
    ArrayView(const T* data, qsizetype size) : first(data), length(size) {}
    ArrayView(const QList<T>& list) : first(list.constData()), length(list.size()) {}
    ArrayView(const std::vector<T>& list) : first(list.data()), length(qsizetype(list.size())) {}

    const T* begin() const { return first; }
    const T* end() const { return first + length; }
    const T* data() const { return first; }
    qsizetype size() const { return length; }
    bool isEmpty() const { return length == 0; }
    const T& operator[](qsizetype i) const { return first[i]; }
    const T& at(qsizetype i) const { return first[i]; }
    const T& back() const { return first[length - 1]; }

private:
    const T* first = nullptr;
    qsizetype length = 0;
};

} // namespace Tesserin::Engine
