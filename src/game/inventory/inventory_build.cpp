// Setting the inventory up: panels, the items of the "inventory" scene with
// their picture sets, the HUD pictures, the script variables and where the
// panels sit in the "hud" scene.
#include "inventory.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

#include "resource/config/configuration.h"
#include "resource/resource_manager.h"
#include "scene/elements/element.h"
#include "scene/scene.h"
#include "scene/loading/scene_loader.h"
#include "scene/scene_registry.h"
#include "script/interpreter/interpreter.h"
#include "script/symbols/symbol.h"

namespace glint {

namespace {

// The suffix each picture kind adds to a file name, indexed by code % 10: kind 0 adds nothing,
// kind 1 adds "_g" and kind 2 adds "_r". Codes whose kind is at or past kItemPictureKinds have no
// suffix, so registerExtraPictures skips them.
const char* const kKindSuffixes[kItemPictureKinds] = {"", "_g", "_r"};

// "inventory_items" for a single panel; "inventory_items_01" and so on
// with several. The arrows are "inventory_left" or "inventory_left01".
Symbol* panelName(const char* base, const char* format, int32_t number, size_t panelCount) {
    // A single panel uses the base name with no number.
    if (panelCount == 1)
        return intern(base);
    char name[64];
    // The panel number is 0-based but the names count from 1, so "inventory_items" with "%s_0%d"
    // and number 2 gives "inventory_items_03". With at most nine panels, the number is always one
    // digit.
    std::snprintf(name, sizeof name, format, base, number + 1);
    return intern(name);
}

// The picture codes listed for an element: one number, or numbers
// separated by commas.
std::vector<int> pictureCodes(const Value& value) {
    std::vector<int> codes;
    // A plain number lists one code, rounded by roundToInteger.
    if (value.isNumber()) {
        codes.push_back(static_cast<int>(roundToInteger(value.number)));
        return codes;
    }
    // Any value that is neither a number nor a string lists no pictures.
    if (!value.isString())
        return codes;
    std::string_view text = value.symbol()->view();
    // Each comma-separated piece loses its leading spaces and tabs and is read only if it then
    // starts with a digit, so "1, 32,x" gives 1 and 32. Empty pieces, signs and words are skipped.
    while (!text.empty()) {
        size_t comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t'))
            item.remove_prefix(1);
        if (!item.empty() && std::isdigit(static_cast<unsigned char>(item.front())))
            codes.push_back(static_cast<int>(roundToInteger(textToNumber(std::string(item).c_str()))));
        // Once no comma is left, the piece just read was the last one and the loop ends.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return codes;
}

// The picture's path without its extension.
std::string pathStem(const char* path) {
    std::string_view text(path);
    // A dot starts the extension only when it comes after the last slash: "items/coin.png" gives
    // "items/coin", while "a.b/coin" is kept whole.
    size_t dot = text.rfind('.'), slash = text.rfind('/');
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash))
        text = text.substr(0, dot);
    return std::string(text);
}

} // namespace

void InventoryLayout::read(const MConfiguration& config, const char* platformTag) {
    itemSize = config.getFloat(sym::inventory_item_size(), 80);
    slotWidth = config.getFloat(sym::inventory_slot_width(), 80);
    // The setting is in hundredths, so the default 3 becomes 0.03.
    highlightSpeed = config.getFloat(sym::inventory_upscale_speed(), 3) * 0.01f;
    particleThreshold = config.getFloat(sym::inventory_upscale_ps_factor(), 0.5f);
    // A null platform tag counts as empty and selects the general key.
    std::string_view tag(platformTag ? platformTag : "");
    Symbol* key = tag == "iphone" ? sym::inventory_visible_items_iphone()
                  : tag == "ipad" ? sym::inventory_visible_items_ipad()
                                  : sym::inventory_visible_items();
    visibleItems = config.getInt(key, 8);
}

MInventory::MInventory(const GameSetup& game, MSceneRegistry& scenes, MResourceManager& resources,
                       MNavigation& navigation, MPointer& pointer, const MFontList& fonts)
    : game_(game), scenes_(scenes), resources_(resources), navigation_(navigation), pointer_(pointer), fonts_(fonts) {
    // The sizes are read before build and bind run, and bind uses itemSize for a panel that has no
    // anchor.
    layout.read(game.gameConfig, game.build.platformTag);
    wobbleCurve_ = PulseCurve::fromKeys(game.gameConfig, "inventory_wobble_scale_factor_", "inventory_wobble_scale_time_");
}

MInventory::~MInventory() {
    // Releases each picture registerExtraPictures acquired, one release per acquire.
    for (MTexture* picture : heldPictures_)
        resources_.release(picture);
}

void MInventory::build(const SceneLoadContext& context) {
    // The configured panel count is clamped to 1..kMaxInventoryPanels, so 0 or a negative value
    // gives one panel and 12 gives nine.
    const int32_t count = std::clamp(game_.gameConfig.getInt(sym::inventory_count(), 1), 1, kMaxInventoryPanels);
    panels.resize(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k)
        panels[static_cast<size_t>(k)].number = k;
    // Without the "gui_images" scene, all three HUD pictures stay null.
    if (MScene* gui = scenes_.guiImages) {
        hudItemActive = gui->findElement(sym::hud_item_active());
        hudItemInactive = gui->findElement(sym::hud_item_inactive());
        hudTooltipBack = gui->findElement(sym::hud_tooltip_back());
    }
    MScene* scene = scenes_.inventory;
    // Without an "inventory" scene the panels exist but hold no items.
    if (!scene)
        return;
    // Its elements follow the items; the scene is never drawn as a layer.
    scene->prepare(context);
    // A top-level element becomes an item. A child adds a picture set only if an item with its
    // parent's name has already been built by this point in the list.
    for (MElement* element : scene->elements) {
        if (!element->parent) {
            buildItem(*element);
        } else if (InventoryItem* item = findItem(element->parent->name)) {
            // A child named after its item, a separator and a suffix is the
            // set named by the suffix.
            std::string_view childName = element->name->view();
            // The set name is what follows the item's name and one separator: item "coin" with
            // child "coin_gold" gives skip 5 and set "gold". A child name no longer than that
            // gives an empty set name.
            size_t skip = item->name->view().size() + 1;
            addImageSet(*item, *element, intern(childName.size() > skip ? childName.substr(skip) : std::string_view()));
        }
    }
}

void MInventory::buildItem(MElement& element) {
    auto made = std::make_unique<InventoryItem>(element.name);
    InventoryItem& item = *made;
    item.inventory = this;
    item.element = &element;
    // The element stays hidden until addItem puts the item in a panel.
    element.setShown(false);
    // Every item starts out belonging to the first panel; moveToPanel reassigns it.
    item.panel = &panels.front();
    // The close-up scene is the one named like the item, and may be null.
    item.itemScene = scenes_.find(element.name);
    if (MScene* particles = scenes_.particles) {
        item.hoverPs = particles->findElement(sym::ps_inventory_hover());
        item.hoverFrontPs = particles->findElement(sym::ps_inventory_hover_front());
    }
    // The item's own element gives its first picture set, which becomes defaultImageSet.
    addImageSet(item, element, element.name);
    // The cell holds a pointer to the item itself, so a script's ^name reaches this object.
    item.cell = Value::fromPointer(ValueType::Item, static_cast<ScriptItem*>(&item));
    if (Scope* global = globalScope())
        declareVariable(*global, KindItem, element.name, &item.cell);
    // items keeps the order of the scene's elements, which is the order a savegame stores them in.
    items.push_back(std::move(made));
    updateItem(item);
}

void MInventory::addImageSet(InventoryItem& item, MElement& element, Symbol* setName) {
    auto set = std::make_unique<ItemImageSet>();
    set->item = &item;
    set->element = &element;
    set->name = setName;
    // Slot 0 is the element's own picture; registerExtraPictures fills the other slots.
    set->textures[0] = element.visual ? element.visual->image.texture : nullptr;
    registerExtraPictures(*set);
    // The first set added to an item becomes its default, and every later set (the children) goes
    // to imageSets in scene order.
    if (!item.defaultImageSet)
        item.defaultImageSet = std::move(set);
    else
        item.imageSets.push_back(std::move(set));
}

// The pictures the "inventory" scene's extra configuration lists for the
// element, named after its own picture: "coin_g.png" for code 1,
// "coin_03_r.png" for code 32. They are held for the whole run.
void MInventory::registerExtraPictures(ItemImageSet& set) {
    const MConfiguration* config = scenes_.inventory ? scenes_.inventory->extraConfig : nullptr;
    const Value* listed = config ? config->find(set.element->name) : nullptr;
    // Extra pictures need an entry under the element's name and an own picture, because their file
    // names are built from that picture's path.
    if (!listed || !set.textures[0])
        return;
    const std::string stem = pathStem(set.textures[0]->path);
    const char* extension = game_.settings.texturesExt;
    for (int code : pictureCodes(*listed)) {
        // Code 32 splits into kind 2 and variant 3, giving "coin_03_r.png"; code 1 is kind 1 and
        // variant 0, giving "coin_g.png".
        const int kind = code % 10, variant = code / 10;
        if (code < 0 || kind >= kItemPictureKinds || variant >= kItemCountVariants)
            continue; // no file name belongs to it
        char path[1024];
        // Variant 0 adds no number; other variants add a zero-padded two-digit number.
        if (variant == 0)
            std::snprintf(path, sizeof path, "%s%s.%s", stem.c_str(), kKindSuffixes[kind], extension);
        else
            std::snprintf(path, sizeof path, "%s_%.2d%s.%s", stem.c_str(), variant, kKindSuffixes[kind], extension);
        MTexture*& slot = set.textures[ItemImageSet::slotOfCode(code)];
        MTexture* texture = resources_.texture(path, false, false);
        // A file that does not load leaves the slot unchanged, and a texture already in the slot
        // is not acquired a second time. Each acquired picture is held in heldPictures_ until the
        // destructor releases it.
        if (texture && texture != slot) {
            resources_.acquire(texture, false);
            heldPictures_.push_back(texture);
            slot = texture;
        }
    }
}

void MInventory::bind(Scope& global, const SceneLoadContext& context) {
    // The variables point straight at these members, so a script's assignments are what wanted()
    // and the tick read.
    declareVariable(global, KindPlain, sym::force_inventory(), &forceInventory);
    declareVariable(global, KindPlain, sym::force_inventory_timeout(), &forceInventoryTimeout);
    declareVariable(global, KindPlain, sym::force_inventory_position_by_item(), &forcePositionByItem);
    declareVariable(global, KindPlain, sym::forced_item(), &forcedItem);
    declareVariable(global, KindPlain, sym::forced_task(), &forcedTask);

    // The anchors' positions are where the scripts' slides start from, so
    // the "hud" scene is readied first. Without an anchor a panel sits at
    // the bottom centre.
    MScene* hud = scenes_.hud;
    if (hud) {
        // Preparing and updating the scene computes absX and absY before the anchors are read.
        hud->prepare(context);
        hud->update(false);
    }
    for (InventoryPanel& panel : panels) {
        MElement* anchor =
            hud ? hud->findElement(panelName("inventory_items", "%s_0%d", panel.number, panels.size())) : nullptr;
        // Only a top-level element can be an anchor; a matching child element is ignored.
        panel.anchor = anchor && !anchor->parent ? anchor : nullptr;
        // For example, on a 1024×768 screen with itemSize 80, a panel without an anchor sits at
        // (512, 728).
        panel.anchorX = panel.anchor ? panel.anchor->absX : game_.settings.screenW / 2;
        panel.anchorY = panel.anchor ? panel.anchor->absY : game_.settings.screenH - layout.itemSize / 2;
    }
}

void MInventory::attachArrows() {
    MScene* hud = scenes_.hud;
    if (!hud)
        return;
    auto task = [hud](Symbol* name) -> ScriptTask* {
        // Only a task variable of the "hud" scene's own scope counts; a missing or non-task value
        // gives a null arrow.
        Value* cell = findVariable(hud->scope, KindTask, name, nullptr, false);
        return cell && cell->is(ValueType::Task) ? cell->as<ScriptTask>() : nullptr;
    };
    for (InventoryPanel& panel : panels) {
        // The arrow names have no underscore before the number, unlike the anchors:
        // "inventory_left01".
        panel.leftTask = task(panelName("inventory_left", "%s0%d", panel.number, panels.size()));
        panel.rightTask = task(panelName("inventory_right", "%s0%d", panel.number, panels.size()));
    }
}

void MInventory::startHoverParticles() {
    // Nothing happens without the particles scene or without the hook.
    if (!scenes_.particles || !hooks.startHoverParticles)
        return;
    for (const std::unique_ptr<InventoryItem>& item : items)
        hooks.startHoverParticles(*item);
}

InventoryItem* MInventory::findItem(Symbol* name) const {
    // The search compares interned symbols by pointer and returns the first match; build relies on
    // it to find items already built.
    for (const std::unique_ptr<InventoryItem>& item : items)
        if (item->name == name)
            return item.get();
    return nullptr;
}

} // namespace glint
