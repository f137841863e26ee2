#!/usr/bin/env python3
"""Writes the coin shops' screen templates (the map's shop and its two row kinds, the play
scene's shop, the store's confirmation sheet) into assets/ui/, and points the popups that
send a player short of coins to the shop of their scene."""
import copy, json, os

UI = os.path.join(os.path.dirname(__file__), "..", "assets", "ui") + "/"
BLUE_TEXT = "#1B3D6BFF"

def lab(text, size, color="#FFFFFFFF", outline=None, **k):
    d = {"text": text, "fontSize": size, "color": color}
    if outline: d["outline"] = {"color": outline[0], "width": outline[1]}
    d.update(k); return d
def at(x, y, w, h, anchor="center"): return {"anchor": anchor, "anchoredPosition": [x, y], "sizeDelta": [w, h]}
def img(p, **k): d = {"picture": p, "raycastTarget": False}; d.update(k); return d
BTN = {"green": "art/UI/ButtonGreen.svg", "blue": "art/UI/ButtonBlue.svg", "red": "art/UI/ButtonRed.svg", "orange": "art/UI/ButtonOrange.svg"}
LIP = {"green": "#1E5A1EFF", "blue": "#15365FFF", "red": "#6A1612FF", "orange": "#7A3A0AFF"}
def button(name, color, x, y, w, h, text, onClick, size=60, anchor="center"):
    return {"name": name, "rect": at(x, y, w, h, anchor),
            "image": {"picture": BTN[color], "type": "sliced", "border": [48, 48, 48, 48]},
            "button": {"onClick": onClick}, "animator": {"preset": "pressed"},
            "children": [{"name": "Label", "rect": at(0, 8, w - 40, h - 36), "label": lab(text, size, "#FFFFFFFF", (LIP[color], 6))}]}
def close_button(onClick):
    return {"name": "Close", "rect": at(-10, -10, 110, 110, "top-right"), "image": {"picture": "art/UI/CloseButton.svg"},
            "button": {"onClick": onClick}, "animator": {"preset": "pressed"}}
def header(text, w=760):
    return {"name": "Header", "rect": {"anchor": "top", "anchoredPosition": [0, 60], "sizeDelta": [w, 160]},
            "image": img("art/UI/PanelHeader.svg", type="sliced", border=[120, 0, 120, 0]),
            "children": [{"name": "Title", "rect": at(0, 14, w - 240, 110), "label": lab(text, 62, "#FFFFFFFF", ("#7A3A0AFF", 6))}]}
def dump(name, d):
    with open(UI + name + ".json", "w") as f:
        json.dump(d, f, indent=1); f.write("\n")

# ---------------------------------------------------------------- rows
BOOSTERS = ["BoosterSingle", "BoosterRow", "BoosterColumn", "BoosterRainbow", "BoosterOven", "BoosterPlusMoves"]
icons = []
for k, b in enumerate(BOOSTERS):
    x = (k - 2.5) * 92
    icons.append({"name": f"Booster{k+1}", "rect": at(x, 0, 84, 84), "image": img(f"art/UI/{b}.svg", preserveAspect=True),
                  "children": [{"name": "Amount", "rect": at(18, -40, 80, 44), "label": lab("x0", 34, "#FFFFFFFF", ("#0B2240FF", 5))}]})
pack_row = {
    "comment": "One pack of the map shop: picture, title, coins, one of each booster, the price to buy it.",
    "name": "ShopPackRow", "rect": at(0, 0, 900, 500, "top"),
    "image": {"picture": "art/UI/GoalPanel.svg", "type": "sliced", "border": [40, 40, 40, 40], "color": "#FFFFFFFF"},
    "components": [{"type": "ShopContent", "fields": {
        "packNameText": "Title", "coinsAmountText": "Coins/Amount", "packCostText": "Price/Label",
        "packImage": "Picture", "button": "Price",
        "boostersText": [f"Boosters/Booster{k+1}/Amount" for k in range(6)]}}],
    "children": [
        {"name": "Ribbon", "rect": at(0, -10, 860, 90, "top"), "image": {"color": "#2C7BD6FF", "raycastTarget": False},
         "children": [{"name": "Shade", "rect": at(0, -40, 860, 10, "center"), "image": {"color": "#1B5AA8FF", "raycastTarget": False}}]},
        {"name": "Title", "rect": at(0, -52, 800, 80, "top"), "label": lab("Pack", 56, "#FFFFFFFF", ("#0B2240FF", 6))},
        {"name": "Picture", "rect": at(-250, 10, 300, 300), "image": img("art/UI/Shop/Pack1.svg", preserveAspect=True)},
        {"name": "Coins", "rect": at(150, 90, 420, 100), "children": [
            {"name": "Icon", "rect": at(-140, 0, 90, 90), "image": img("art/UI/Coin.svg", preserveAspect=True)},
            {"name": "Amount", "rect": at(40, 0, 260, 90), "label": lab("0", 72, "#FFD54AFF", ("#7A3A0AFF", 7), align="left")}]},
        {"name": "Boosters", "rect": at(150, -20, 560, 100), "children": icons},
        button("Price", "green", 150, -160, 380, 130, "$0.00", [], 60),
    ]}
# The boosters' row is 560 wide: it stays clear of the picture on the left.
for k, c in enumerate(pack_row["children"][4]["children"]):
    c["rect"]["anchoredPosition"][0] = (k - 2.5) * 92
dump("ShopPackRow", pack_row)

coins_row = {
    "comment": "One coin product of the map shop: picture, coins, title, the price to buy it.",
    "name": "ShopCoinsRow", "rect": at(0, 0, 900, 200, "top"),
    "image": {"picture": "art/UI/GoalPanel.svg", "type": "sliced", "border": [40, 40, 40, 40]},
    "components": [{"type": "ShopContent", "fields": {
        "packNameText": "Title", "coinsAmountText": "Amount", "packCostText": "Price/Label",
        "packImage": "Picture", "button": "Price"}}],
    "children": [
        {"name": "Picture", "rect": at(-330, 0, 200, 180), "image": img("art/UI/Shop/Coins1.svg", preserveAspect=True)},
        {"name": "Amount", "rect": at(-60, 26, 300, 80), "label": lab("0", 66, "#FFD54AFF", ("#7A3A0AFF", 7), align="left")},
        {"name": "Title", "rect": at(-60, -46, 300, 56), "label": lab("Coins", 36, "#CFE3FFFF", align="left")},
        button("Price", "green", 270, 0, 300, 120, "$0.00", [], 54),
    ]}
dump("ShopCoinsRow", coins_row)

# ---------------------------------------------------------------- the map shop
more = button("MoreOffers", "blue", 0, -1130, 560, 120, "More offers", ["UI_MapShop.ExpandList"], 56, "top")
more["rect"]["pivot"] = [0.5, 0.5]
map_shop = {
    "comment": "The map's coin shop: packs and coin products from the store, two of each at first and the rest behind More offers.",
    "name": "ShopPopupMap",
    # As tall as the screen allows below the top bar: a taller phone sees more of the list.
    "rect": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 1], "anchoredPosition": [0, -45], "sizeDelta": [1000, -300]},
    "image": {"picture": "art/UI/Panel.svg", "type": "sliced", "border": [48, 48, 48, 56], "raycastTarget": True},
    "animator": {"preset": "popup"},
    "components": [{"type": "Popup"}, {"type": "UI_MapShop", "fields": {
        "top": None, "scrollView": "List", "content": "List/Content", "moreOffers": "List/Content/MoreOffers",
        "packPrefab": "ShopPackRow", "coinsPrefab": "ShopCoinsRow",
        "gapPack": 530, "gapCoin": 210, "initY": -270,
        "foldedCoinY1": -1320, "foldedCoinY2": -1530, "foldedMoreOffersY": -1130,
        "foldedHeight": 1660, "unfoldedHeight": 4460}}],
    "children": [
        header("SHOP"),
        {"name": "List", "rect": {"anchor": "stretch", "anchoredPosition": [0, -46], "sizeDelta": [-60, -172]},
         "mask": True, "image": {"color": "#00000000", "raycastTarget": True},
         "scrollView": {"content": "List/Content", "vertical": True, "horizontal": False},
         "children": [{"name": "Content", "rect": {"anchor": "top", "pivot": [0.5, 1], "anchoredPosition": [0, 0], "sizeDelta": [920, 1660]},
                       "children": [more]}]},
        close_button(["UI_MapShop.CloseButtonClick"]),
    ]}
dump("ShopPopupMap", map_shop)

# ---------------------------------------------------------------- the play scene's shop
rows = []
for k in range(5):
    y = 330 - k * 190
    rows.append({"name": f"Product{k+1}", "rect": at(0, y, 820, 170),
                 "image": {"picture": "art/UI/GoalPanel.svg", "type": "sliced", "border": [40, 40, 40, 40]},
                 "children": [
                     {"name": "Picture", "rect": at(-310, 0, 170, 150), "image": img(f"art/UI/Shop/Coins{k+1}.svg", preserveAspect=True)},
                     {"name": "Coins", "rect": at(-60, 0, 280, 90), "label": lab("0", 62, "#FFD54AFF", ("#7A3A0AFF", 7), align="left")},
                     button("Buy", "green", 250, 0, 280, 120, "$0.00", [f"Buy.buyProduct{k+1}"], 52)]})
play_shop = {
    "comment": "The play scene's coin shop: the balance and five coin products from the store.",
    "name": "ShopPopupPlay", "rect": at(0, 0, 920, 1360),
    "image": {"picture": "art/UI/Panel.svg", "type": "sliced", "border": [48, 48, 48, 56], "raycastTarget": True},
    "animator": {"preset": "popup"},
    "components": [{"type": "Popup"}, {"type": "Buy"}, {"type": "UIShopPopupPlay", "fields": dict(
        [("coinAmount", "Balance/Amount")] + [(f"coin{k+1}", f"Product{k+1}/Coins") for k in range(5)]
        + [(f"cost{k+1}", f"Product{k+1}/Buy/Label") for k in range(5)])}],
    "children": [header("COINS", 700),
                 {"name": "Balance", "rect": at(0, 520, 420, 100), "image": {"color": "#1B3D6BFF", "raycastTarget": False},
                  "children": [{"name": "Icon", "rect": at(-150, 0, 80, 80), "image": img("art/UI/Coin.svg", preserveAspect=True)},
                               {"name": "Amount", "rect": at(30, 0, 260, 90), "label": lab("0", 62, "#FFFFFFFF", ("#0B2240FF", 6))}]}]
                + rows + [close_button(["Buy.CloseButtonClick"])]}
dump("ShopPopupPlay", play_shop)

# ---------------------------------------------------------------- the store's sheet
sheet = {
    "comment": "The store's confirmation of a purchase, over every screen: buy or cancel.",
    "name": "PurchaseSheet", "rect": "stretch", "canvas": {"sortingOrder": 400},
    "image": {"color": "#000000AA", "raycastTarget": True},
    "components": [{"type": "PurchaseSheet", "fields": {"questionText": "Sheet/Question", "priceText": "Sheet/Price"}}],
    "children": [{"name": "Sheet", "rect": {"anchor": "bottom", "pivot": [0.5, 0], "anchoredPosition": [0, 0], "sizeDelta": [1080, 640]},
                  "image": {"color": "#F4F6FAFF", "raycastTarget": True},
                  "children": [
                      {"name": "Grip", "rect": at(0, -30, 140, 12, "top"), "image": {"color": "#C3C9D4FF", "raycastTarget": False}},
                      {"name": "Store", "rect": at(0, -80, 900, 56, "top"), "label": lab("Local Store", 38, "#5A6473FF")},
                      {"name": "Rule", "rect": at(0, -122, 960, 3, "top"), "image": {"color": "#DDE2EAFF", "raycastTarget": False}},
                      {"name": "Question", "rect": at(0, -210, 960, 130, "top"), "label": lab("Buy?", 54, "#1B2430FF", wrap=True)},
                      {"name": "Price", "rect": at(0, -305, 600, 60, "top"), "label": lab("Total: $0.00", 40, "#5A6473FF")},
                      button("Cancel", "red", -240, 120, 400, 140, "Cancel", ["PurchaseSheet.CancelClick"], 58, "bottom"),
                      button("Buy", "green", 240, 120, 400, 140, "Buy", ["PurchaseSheet.BuyClick"], 58, "bottom")]}]}
dump("PurchaseSheet", sheet)

# ---------------------------------------------------------------- openers
def opener(name, prefab):
    return {"name": name, "components": [{"type": "PopupOpener", "fields": {"popupPrefab": prefab, "title": "Shop"}}]}

def patch(name, fn):
    path = UI + name + ".json"
    d = json.load(open(path))
    fn(d)
    with open(path, "w") as f:
        json.dump(d, f, indent=1); f.write("\n")

def component(node, type_):
    for c in node.get("components", []):
        if c["type"] == type_: return node, c
    for ch in node.get("children", []):
        r = component(ch, type_)
        if r: return r
    return None

def map_scene(d):
    node, c = component(d, "MapScene")
    c["fields"]["shopPopup"] = "MapScene/ShopPopupOpener"
    if not any(ch.get("name") == "ShopPopupOpener" for ch in node["children"]):
        node["children"].append(opener("ShopPopupOpener", "ShopPopupMap"))
patch("MapScene", map_scene)

def with_shop(prefab, type_):
    def fn(d):
        node, c = component(d, type_)
        c["fields"]["shopPopup"] = "ShopOpener"
        d["children"] = [ch for ch in d.get("children", []) if ch.get("name") != "ShopOpener"] + [opener("ShopOpener", prefab)]
    return fn
patch("LifePopup", with_shop("ShopPopupMap", "LifePopup"))
# The pre-level boosters are sold on the map, the in-level ones during play.
for n in (1, 2, 3):
    patch(f"BeginBooster{n}Popup", with_shop("ShopPopupMap", "UI_Booster"))
for n in ("Single", "Row", "Column", "Rainbow", "Oven"):
    patch(f"{n}BoosterPopup", with_shop("ShopPopupPlay", "UI_Booster"))
