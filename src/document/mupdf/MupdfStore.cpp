#include "MupdfStore.h"

#include "MupdfEngine.h"

#include <mupdf/pdf.h>

#include <cstring>
#include <vector>

namespace {

static_assert(FZ_VERSION_MAJOR == 1 && FZ_VERSION_MINOR >= 19 && FZ_VERSION_MINOR <= 24,
              "the store's layout below is MuPDF 1.19 to 1.24's");

// The leading fields of MuPDF's own store and store item (source/fitz/store.c).
struct StoreItem
{
    void *key;
    fz_storable *val;
    size_t size;
    StoreItem *next;
    StoreItem *prev;
    fz_store *store;
    const fz_store_type *type;
};

struct StoreHead
{
    int refs;
    StoreItem *head;
    StoreItem *tail;
    fz_hash_table *hash;
    size_t max;
    size_t size;
};

const char DECODED_IMAGE_TYPE[] = "fz_image";
const char PDF_OBJECT_TYPE[] = "pdf_obj";

// The store, if it is laid out as expected; the caller holds FZ_LOCK_ALLOC.
StoreHead *lockedStore(fz_context *ctx)
{
    auto *store = reinterpret_cast<StoreHead *>(ctx->store);
    if (!store || store->max != MupdfEngine::RESOURCE_STORE_BYTES)
        return nullptr;
    return store;
}

// MuPDF leaves the item's store field unset; what can be checked is that
// the item has a kind with a name and a value.
bool itemLooksRight(const StoreItem *item, fz_context *)
{
    return item->type && item->type->name && item->val && item->key;
}

// Object number of a store key read from a PDF object, 0 for others. Reads
// the key as plain data; no MuPDF call that could take a lock.
int objectNumber(fz_context *ctx, const StoreItem *item)
{
    if (std::strcmp(item->type->name, PDF_OBJECT_TYPE) != 0)
        return 0;
    auto *key = static_cast<pdf_obj *>(item->key);
    return pdf_is_indirect(ctx, key) ? pdf_to_num(ctx, key) : 0;
}

struct Chosen
{
    const fz_store_type *type;
    std::vector<void *> keys;
};

int dropChosen(fz_context *, void *arg, void *key)
{
    const auto *chosen = static_cast<const Chosen *>(arg);
    for (void *candidate : chosen->keys)
        if (candidate == key)
            return 1;
    return 0;
}

// Picks, least recently used first and short of `recent`, the items of one
// kind (decoded images, or everything else) to drop until `*size` is down
// to `keep_bytes`. Items being used (held by more than the store) stay.
void choose(fz_context *ctx, StoreHead *store, const void *recent, bool images, size_t keep_bytes,
            size_t *size, std::vector<Chosen> *chosen, bool *ok)
{
    for (const StoreItem *item = store->tail; item && item != recent && *size > keep_bytes; item = item->prev) {
        if (!itemLooksRight(item, ctx)) {
            *ok = false;
            return;
        }
        const bool image = std::strcmp(item->type->name, DECODED_IMAGE_TYPE) == 0;
        if (image != images || item->val->refs != 1)
            continue;
        auto group = chosen->begin();
        while (group != chosen->end() && group->type != item->type)
            ++group;
        if (group == chosen->end())
            group = chosen->insert(chosen->end(), Chosen{item->type, {}});
        group->keys.push_back(item->key);
        *size -= qMin(*size, item->size);
    }
}

// MuPDF's inline fz_lock checks the lock order in builds without NDEBUG,
// through a function its release library does not have: the store takes
// the allocation lock as the release library itself does.
void lockAlloc(fz_context *ctx)
{
    ctx->locks.lock(ctx->locks.user, FZ_LOCK_ALLOC);
}

void unlockAlloc(fz_context *ctx)
{
    ctx->locks.unlock(ctx->locks.user, FZ_LOCK_ALLOC);
}

} // namespace

bool MupdfStore::census(fz_context *ctx, PdfEngineStoreCensus *census)
{
    bool ok = true;
    lockAlloc(ctx);
    StoreHead *store = lockedStore(ctx);
    if (store) {
        census->limit = qint64(store->max);
        census->bytes = qint64(store->size);
        census->items.clear();
        for (const StoreItem *item = store->head; item && ok; item = item->next) {
            ok = itemLooksRight(item, ctx);
            if (!ok)
                break;
            PdfEngineStoreItem entry;
            entry.kind = QString::fromLatin1(item->type->name);
            entry.object = objectNumber(ctx, item);
            entry.bytes = qint64(item->size);
            entry.value = quintptr(item->val);
            census->items.append(entry);
        }
    }
    unlockAlloc(ctx);
    return store && ok;
}

const void *MupdfStore::recentMark(fz_context *ctx)
{
    lockAlloc(ctx);
    StoreHead *store = lockedStore(ctx);
    const void *head = store ? store->head : nullptr;
    unlockAlloc(ctx);
    return head;
}

void MupdfStore::trim(fz_context *ctx, const void *recent, size_t keep_bytes)
{
    std::vector<Chosen> chosen;
    bool ok = true;
    lockAlloc(ctx);
    if (StoreHead *store = lockedStore(ctx)) {
        size_t size = store->size;
        choose(ctx, store, recent, true, keep_bytes, &size, &chosen, &ok);
        if (ok)
            choose(ctx, store, recent, false, keep_bytes, &size, &chosen, &ok);
    }
    unlockAlloc(ctx);
    if (!ok)
        return;
    for (Chosen &group : chosen) {
        fz_try(ctx)
            fz_filter_store(ctx, &dropChosen, &group, group.type);
        fz_catch(ctx)
        {
            // Only memory is at stake: the items stay stored.
        }
    }
}

qint64 MupdfStore::size(fz_context *ctx)
{
    lockAlloc(ctx);
    StoreHead *store = lockedStore(ctx);
    const qint64 bytes = store ? qint64(store->size) : -1;
    unlockAlloc(ctx);
    return bytes;
}
