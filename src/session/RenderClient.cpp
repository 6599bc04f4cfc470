/*
 * Passes each request to the scheduler under this client's identity; the wants themselves are held
 * there, and once the scheduler is gone every call does nothing or reports nothing wanted.
 */
#include "RenderClient.h"

RenderClient::RenderClient(RenderScheduler &scheduler, Kind kind, QObject *parent)
    : QObject(parent)
    , _scheduler(&scheduler)
    , _kind(kind)
{
}

RenderClient::~RenderClient()
{
    withdraw();
}

std::vector<RenderClient::Answer> RenderClient::want(const std::vector<Want> &wants)
{
    if (!_scheduler)
        return {};
    return _scheduler->setWants(this, wants);
}

void RenderClient::withdraw()
{
    // An empty set replaces the previous one.
    if (_scheduler)
        _scheduler->setWants(this, {});
}

bool RenderClient::wants(const PageRasterKey &key) const
{
    return _scheduler && _scheduler->isWantedBy(this, key);
}

int RenderClient::wantedCount() const
{
    return _scheduler ? _scheduler->wantedCount(this) : 0;
}
