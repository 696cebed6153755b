#pragma once

#include "devserver/storage/store.h"

namespace devserver {

// A write transaction on the store, undone unless commit() was reached. The caller holds
// the store's lock for its whole length.
class Transaction {
public:
    explicit Transaction(Store& store) : store_(store), open_(store.exec("BEGIN IMMEDIATE")) {}
    ~Transaction() { rollback(); }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool began() const { return open_; }
    // False when SQLite refused it; the transaction then stays open until rollback().
    bool commit() {
        open_ = !store_.exec("COMMIT");
        return !open_;
    }
    // Undoes what was written. SQLite may already have undone it on its own (a full
    // disk does that), so a refused ROLLBACK is no failure.
    void rollback() {
        if (open_) {
            store_.exec("ROLLBACK");
            open_ = false;
        }
    }

private:
    Store& store_;
    bool open_;
};

}  // namespace devserver
