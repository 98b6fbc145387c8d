/*
 * Keeps one watcher pointer for the process and one current site for each thread, which At in the
 * header reads together to ask the watcher about an event.
 */
#include "platform/files/seam.h"

namespace files::seam {

namespace detail {

std::atomic<Watcher*> g_watcher{nullptr};

namespace {
// The address is kept, not a copy, so the Site given to a ScopedSite must outlive that scope.
thread_local const Site* t_site = nullptr;
const Site kNoSite{};
}  // namespace

const Site& CurrentSite() { return t_site ? *t_site : kNoSite; }

}  // namespace detail

Watcher::~Watcher() = default;

void Watch(Watcher* watcher) { detail::g_watcher.store(watcher, std::memory_order_relaxed); }

const char* EventName(Event event) {
    switch (event) {
        case Event::Create: return "create";
        case Event::Write: return "write";
        case Event::Append: return "append";
        case Event::Sync: return "sync";
        case Event::Rename: return "rename";
        case Event::Close: return "close";
        case Event::Open: return "open";
        case Event::Read: return "read";
        case Event::StoreWrite: return "store write";
        case Event::StoreSync: return "store sync";
        case Event::StoreTruncate: return "store truncate";
    }
    return "?";
}

bool IsWriteEvent(Event event) { return event != Event::Open && event != Event::Read; }

ScopedSite::ScopedSite(const Site& site) {
    // A nested scope leaves set_ false, so its destructor does not clear the site the outer scope
    // still needs.
    if (detail::t_site) return;
    detail::t_site = &site;
    set_ = true;
}

ScopedSite::~ScopedSite() {
    if (set_) detail::t_site = nullptr;
}

const Site& SiteOr(const Site& fallback) { return detail::t_site ? *detail::t_site : fallback; }

}  // namespace files::seam
