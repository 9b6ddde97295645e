#!/usr/bin/env python3
"""Writes the shop's and the building offer's templates (content/prefabs/ui/shop, tower_card,
tower_offer and the buildings' description panels under building_info/) from one description, in
the looks of the other screens (navy cards, orange advert pills, green and gold marks): the named
styles every screen shares (content/ui_text_styles.json, content/ui_panel_styles.json), a backdrop
over the whole screen and the panels' entrance. Run from the repository root:

    python3 scripts/ui_shop.py content/prefabs/ui

The results are committed; edit here and run again rather than editing the JSON by hand."""
import json, os, sys
OUT = sys.argv[1]
def rt(amin, amax, pivot, pos, size):
    return {"type":"RectTransform","anchorMin":amin,"anchorMax":amax,"pivot":pivot,"anchoredPosition":pos,"sizeDelta":size}
def center(pos,size): return rt([0.5,0.5],[0.5,0.5],[0.5,0.5],pos,size)
def stretch(size=[0,0],pos=[0,0]): return rt([0,0],[1,1],[0.5,0.5],pos,size)
def img(color, shape="RoundedRect", radius=None, ray=False, **kw):
    c={"type":"Image","color":color,"shape":shape,"raycastTarget":ray}
    if radius is not None: c["cornerRadius"]=radius
    c.update(kw); return c
def text(t, size, align="MiddleCenter", color="#FFFFFF", wrap=False, **kw):
    c={"type":"Text","text":t,"fontSize":size,"minFontSize":18,"alignment":align,"wrap":wrap,"overflow":"Shrink","color":color}
    c.update(kw); return c
def styled(t, style, align="MiddleCenter", wrap=False):
    return {"type":"Text","style":style,"text":t,"alignment":align,"wrap":wrap,"overflow":"Shrink"}
def obj(name, comps, children=None, active=None):
    o={"name":name,"layer":"UI","components":comps}
    if children: o["children"]=children
    if active is not None: o["active"]=active
    return o
NAVY=[0.05,0.1,0.2,0.97]
CARD=[0.07,0.13,0.25,0.92]
ORANGE="#FF8A1F"; GREEN="#3FBF5A"; GOLD="#F5C242"; CLOSE="#F5A623"

def lock(pos, scale=1.0):
    s=lambda v: v*scale
    return obj("Lock",[rt([0,0.5],[0,0.5],[0,0.5],pos,[s(74),s(74)])],[
        obj("Badge",[center([0,0],[s(74),s(74)]), img([0.02,0.05,0.12,0.9],"Circle")]),
        obj("Shackle",[center([0,s(12)],[s(34),s(34)]), img("#FFFFFF","Circle")]),
        obj("Hole",[center([0,s(12)],[s(18),s(18)]), img([0.02,0.05,0.12,1],"Circle")]),
        obj("Body",[center([0,s(-8)],[s(42),s(30)]), img("#FFFFFF","RoundedRect",6)]),
    ])

def play_circle(size, pos=[10,0]):
    return obj("Play",[rt([0,0.5],[0,0.5],[0,0.5],pos,[size,size]), img("#FFFFFF","Circle")],[
        obj("Mark",[stretch([0,0],[3,0]), text("\u25b6", size*0.5, color=ORANGE)])])

# --- the card template ---
RIGHT_W=330
card = obj("Card",[
    rt([0,1],[1,1],[0.5,1],[0,0],[-16,150]),
    img(CARD,"RoundedRect",34,ray=True),
    {"type":"ListButton","onClick":[{"target":".","method":"TowerCard.Select"}],"pressedColor":[0.85,0.85,0.85,1]},
    {"type":"TowerCard","_towerImage":"IconBack/Icon","_adsUnlockButton":"Unlock","_unlockedMarker":"Unlocked",
     "_wouldBeUnlockedGO":"Locked","_canBeUnlockedAtText":"Locked/Level","_unlockNowText":"Unlock/Text",
     "_unlockedText":"Unlocked/Text","_nameText":"Name","_progress":"Locked/Progress",
     "_progressBar":"Locked/Progress/Bar","_progressText":"Locked/Progress/Count","_enemiesTag":"EnemiesTag",
     "_selection":"Selection","_lockedTintColor":[0.42,0.44,0.5,1]},
],[
    obj("Selection",[stretch(), img([0.5,0.78,1,0.16],"RoundedRect",34)],[
        obj("Edge",[rt([0,0],[0,1],[0,0.5],[0,0],[10,-44]), img(GOLD,"RoundedRect",5)])],active=False),
    obj("IconBack",[rt([0,0.5],[0,0.5],[0,0.5],[14,0],[126,126]), img([1,1,1,0.1],"Circle")],[
        obj("Icon",[center([0,0],[118,118]), img("#FFFFFF","Rectangle",preserveAspect=True)])]),
    obj("Name",[rt([0,0.5],[1,0.5],[0,0.5],[156,22],[-156-RIGHT_W-24,64]), text("BARRACKS",44,"MiddleLeft")]),
    obj("EnemiesTag",[rt([0,0.5],[0,0.5],[0,0.5],[156,-34],[300,44]), img([0.78,0.2,0.18,0.92],"RoundedRect",22)],[
        obj("Text",[stretch([-24,-6]), text("ENEMIES_HAVE_IT",26)])],active=False),
    # owned
    obj("Unlocked",[rt([1,0.5],[1,0.5],[1,0.5],[-20,0],[RIGHT_W,84]), img([0.25,0.75,0.35,0.2],"RoundedRect",42)],[
        obj("Check",[rt([0,0.5],[0,0.5],[0,0.5],[10,0],[64,64]), img(GREEN,"Circle")],[
            obj("Mark",[stretch(), text("\u2713",40)])]),
        obj("Text",[rt([0,0],[1,1],[0,0.5],[84,0],[-100,-16]), text("UNLOCKED",34,"MiddleLeft",color="#7CF29A")])],active=False),
    # available for an advert
    obj("Unlock",[rt([1,0.5],[1,0.5],[1,0.5],[-20,0],[RIGHT_W,92]), img(ORANGE,"RoundedRect",46,ray=True),
        {"type":"ListButton","onClick":[{"target":".","method":"TowerCard.CallOnButtonClickEvent"}],
         "disabledColor":[0.55,0.58,0.64,0.85]},
        {"type":"CanvasGroup"},{"type":"NeedsConnection"}],[
        play_circle(66,[12,0]),
        obj("Text",[rt([0,0],[1,1],[0,0.5],[90,0],[-106,-16]), text("UNLOCKNOW",34,"MiddleLeft")])],active=False),
    # not yet available
    obj("Locked",[rt([1,0.5],[1,0.5],[1,0.5],[-20,0],[RIGHT_W,120])],[
        lock([0,0]),
        obj("Level",[rt([0,0.5],[1,0.5],[0,0.5],[90,20],[-90,56]), text("LEVEL 1",38,"MiddleLeft",color=[1,1,1,0.8])]),
        obj("Progress",[rt([0,0.5],[1,0.5],[0,0.5],[90,-30],[-90,40])],[
            obj("Bar",[rt([0,0.5],[1,0.5],[0,0.5],[0,0],[-84,22]), img([0.02,0.05,0.12,0.75],"RoundedRect",11),
                {"type":"Slider","value":0,"interactable":False,"disabledColor":[1,1,1,1],"fillRect":"Locked/Progress/Bar/Fill"}],[
                obj("Fill",[stretch(), img("#7FC8FF","RoundedRect",11)])]),
            obj("Count",[rt([1,0.5],[1,0.5],[1,0.5],[0,0],[76,40]), text("0/5",30,"MiddleRight",color="#7FC8FF")])],active=False),
    ],active=False),
])
json.dump(card, open(f'{OUT}/tower_card.json','w'), indent=2, ensure_ascii=False)

# --- the shop screen ---
ENTRANCE=[{"type":"CanvasGroup"},{"type":"Entrance","kind":"Pop","duration":0.3}]
BACKDROP=[stretch(), {"type":"Image","style":"Backdrop","raycastTarget":True}, {"type":"CoverScreen"}]
shop = obj("Shop",[stretch(), {"type":"CanvasHelper"}, {"type":"ShopScreen"}]+ENTRANCE,[
    obj("Backdrop",BACKDROP),
    # Title and hint hang from the top, details and Close stand on the bottom, and the list takes
    # what is left between them (it scrolls when the screen is short).
    obj("Panel",[rt([0.5,0],[0.5,1],[0.5,0.5],[0,0],[960,-40]), {"type":"Image","style":"Dialog","raycastTarget":True}]),
    obj("Title",[rt([0.5,1],[0.5,1],[0.5,1],[0,-60],[860,100]), styled("SHOP","Title")]),
    obj("Hint",[rt([0.5,1],[0.5,1],[0.5,1],[0,-160],[860,60]), text("SHOP_HINT",32,color=[1,1,1,0.7])]),
    obj("Cards",[rt([0.5,0],[0.5,1],[0.5,0.5],[0,70],[900,-620]), {"type":"RectMask2D"},
                 img([0,0,0,0],"Rectangle",ray=True),
                 {"type":"TowerUnlockList","_towerUnlockPrefab":"prefabs/ui/tower_card","_spacing":14,"_padding":8,
                  "_details":"Details/Text"}]),
    obj("Details",[rt([0.5,0],[0.5,0],[0.5,0],[0,206],[880,130]), img([1,1,1,0.08],"RoundedRect",30)],[
        obj("Text",[stretch([-48,-20]), text("SHOP_DETAILS",34,wrap=True,color=[1,1,1,0.85])])]),
    obj("Close",[rt([0.5,0],[0.5,0],[0.5,0],[0,60],[620,110]), {"type":"Image","style":"ButtonPrimary","raycastTarget":True},
        {"type":"Button","onClick":[{"target":".","method":"ShopScreen.Close"}]},{"type":"PRB_CallReciever"}],[
        obj("Label",[stretch([-48,-40]), styled("CLOSE","ButtonSmall")])]),
],active=False)
json.dump(shop, open(f'{OUT}/shop.json','w'), indent=2, ensure_ascii=False)

# --- the building offer ---
offer = obj("TowerOffer",[stretch(), {"type":"CanvasHelper"},
    {"type":"NewTowerMenu","NewTowerUnlockIcon":"Icon","PrefabInfoPoint":"Info","_nameText":"Name"}]+ENTRANCE,[
    obj("Backdrop",BACKDROP),
    obj("Panel",[center([0,-10],[920,1420]), {"type":"Image","style":"Dialog","raycastTarget":True}]),
    obj("Title",[center([0,590],[820,160]), text("NEW_BUILDING_OFFER",48,wrap=True,color=GOLD)]),
    obj("Glow",[center([0,290],[440,440]), img([0.5,0.78,1,0.14],"Circle")]),
    obj("GlowInner",[center([0,290],[340,340]), img([0.5,0.78,1,0.12],"Circle")]),
    obj("Icon",[center([0,290],[360,360]), img("#FFFFFF","Rectangle",preserveAspect=True)]),
    obj("Name",[center([0,30],[820,90]), styled("BARRACKS","Title")]),
    obj("Info",[center([0,-100],[800,150])]),
    obj("Take",[center([0,-300],[720,140]), {"type":"Image","style":"ButtonAdvert","raycastTarget":True},
        {"type":"Button","onClick":[{"target":".","method":"NewTowerMenu.OnCallBuyTower"}],"disabledColor":[0.55,0.58,0.64,0.85]},
        {"type":"CanvasGroup"},{"type":"NeedsConnection"}],[
        play_circle(96,[22,0]),
        obj("Text",[rt([0,0],[1,1],[0,0.5],[130,0],[-160,-30]), text("TAKE",56)])]),
    obj("TakeHint",[center([0,-408],[800,56]), text("TAKE_HINT",30,color=[1,1,1,0.7])]),
    obj("Skip",[center([0,-530],[720,110]), img([1,1,1,0.14],"RoundedRect",44,ray=True),
        {"type":"Button","onClick":[{"target":".","method":"NewTowerMenu.OnCallSkipTower"}]}],[
        obj("Text",[stretch([-48,-30]), text("SKIP",46)])]),
    obj("SkipHint",[center([0,-628],[800,56]), text("SKIP_HINT",30,color="#FF8A80")]),
],active=False)
json.dump(offer, open(f'{OUT}/tower_offer.json','w'), indent=2, ensure_ascii=False)

# --- the buildings' description panels ---
os.makedirs(f'{OUT}/building_info', exist_ok=True)
for b in ["medicine","weaponary","barracks","fan","magnet","turret","tower"]:
    info = obj("Info",[stretch(), img([1,1,1,0.08],"RoundedRect",30)],[
        obj("Text",[stretch([-48,-24]), text(b.upper()+"_INFO",38,wrap=True,color=[1,1,1,0.9])])])
    json.dump(info, open(f'{OUT}/building_info/{b}.json','w'), indent=2, ensure_ascii=False)
