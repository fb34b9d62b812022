#include "update/Updater.h"

namespace veskaro {

Updater& Updater::shared()
{
    static Updater* instance = new Updater;
    return *instance;
}

void Updater::start() { started_ = true; }

void Updater::check(bool) { ++checks_; }

std::string Updater::currentVersion() { return "0"; }

} // namespace veskaro
