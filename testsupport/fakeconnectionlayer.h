#pragma once

#include "net/connectionlayer.h"

#include <QList>

namespace kzw::test {

// A connection layer that answers from fields and records every call.
class FakeConnectionLayer final : public net::ConnectionLayer {
public:
    int connectedState = 1;
    QList<int> dialFlags;
    int hangups = 0;
    int queries = 0;

    int getConnectedState() override {
        ++queries;
        return connectedState;
    }
    int autodial(int flags) override {
        dialFlags << flags;
        return 0;
    }
    int autodialHangup() override {
        ++hangups;
        return 0;
    }
};

} // namespace kzw::test
