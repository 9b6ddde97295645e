#!/usr/bin/env python3
"""Writes the screens' templates (content/prefabs/ui/start_screen, score_menu, rate_us,
in_game_hints) from one description, so that their shared looks (pills, level bar, advert icon)
stay alike. Type sizes, text colours, panels and buttons use the named styles every screen shares
(content/ui_text_styles.json, content/ui_panel_styles.json), and panels arrive with the game's
Entrance component (Rise, Drop, Pop). Run from the repository root:

    python3 scripts/ui_screens.py content/prefabs/ui

The results are committed; edit here and run again rather than editing the JSON by hand."""
import json, os, sys
OUT = sys.argv[1]

def rt(amin=(0.5,0.5), amax=None, pivot=(0.5,0.5), pos=(0,0), size=(100,100)):
    amax = amax or amin
    return {"type":"RectTransform","anchorMin":list(amin),"anchorMax":list(amax),"pivot":list(pivot),
            "anchoredPosition":list(pos),"sizeDelta":list(size)}
def stretch(inset=0):
    return rt((0,0),(1,1),(0.5,0.5),(0,0),(-inset,-inset))
def img(color, shape="RoundedRect", radius=0, ray=False, style=None):
    if style: return {"type":"Image","style":style,"raycastTarget":ray}
    d={"type":"Image","color":color,"shape":shape,"raycastTarget":ray}
    if shape=="RoundedRect": d["cornerRadius"]=radius
    return d
def text(t, size, align="MiddleCenter", color="#FFFFFF", wrap=False, rich=False, minsize=20, style=None):
    if style:
        d={"type":"Text","style":style,"text":t,"alignment":align,"wrap":wrap,"overflow":"Shrink"}
        if rich: d["richText"]=True
        return d
    d={"type":"Text","text":t,"fontSize":size,"minFontSize":minsize,"alignment":align,"wrap":wrap,"overflow":"Shrink","color":color}
    if rich: d["richText"]=True
    return d
def node(name, comps, children=None, active=True):
    n={"name":name,"layer":"UI","components":comps}
    if children: n["children"]=children
    if not active: n["active"]=False
    return n
def button(calls=None, interactable=True, disabled=(0.55,0.58,0.64,0.85)):
    d={"type":"Button","onClick":calls or [],"disabledColor":list(disabled)}
    if not interactable: d["interactable"]=False
    return d
def label(name, t, size, pos=(0,0), sz=None, align="MiddleCenter", color="#FFFFFF", anchor=(0.5,0.5), pivot=(0.5,0.5), rich=False, active=True):
    return node(name,[rt(anchor,anchor,pivot,pos,sz or (400,80)), text(t,size,align,color,rich=rich)],active=active)
def fill_label(name,t,size,inset=(0,0),color="#FFFFFF",align="MiddleCenter",pos=(0,0),style=None):
    return node(name,[rt((0,0),(1,1),(0.5,0.5),pos,(-inset[0],-inset[1])), text(t,size,align,color,style=style)])
def entrance(kind, delay=0.0, duration=0.35, play=True):
    d={"type":"Entrance","kind":kind,"duration":duration,"delay":delay}
    if not play: d["playOnEnable"]=False
    return d
def fade():
    return {"type":"CanvasGroup","interactable":True}

DARK=[0.05,0.1,0.2,0.78]
PANEL=[0.07,0.13,0.25,0.92]
GOLD="#F5A623"
GREEN="#3FBF5A"
ORANGE="#FF8A1F"
WHITE="#FFFFFF"

def advert_pill(name, pos, size=(150,64), anchor=(0.5,0.5), active=True, caption="FREE", color=ORANGE):
    # the advert icon: a play mark in a white disc, and the word "free"
    return node(name,[rt(anchor,anchor,anchor,pos,size), img(color,"RoundedRect",size[1]/2)],[
        node("Play",[rt((0,0.5),(0,0.5),(0,0.5),(8,0),(size[1]-14,size[1]-14)), img(WHITE,"Circle")],[
            node("Mark",[rt((0.5,0.5),(0.5,0.5),(0.5,0.5),(3,0),(size[1]-26,size[1]-26)), text("\u25B6",size[1]*0.42,"MiddleCenter",ORANGE)])]),
        node("Text",[rt((0,0),(1,1),(0.5,0.5),(size[1]/2-2,0),(-(size[1]+8),-10)), text(caption,size[1]*0.5,"MiddleCenter",WHITE,minsize=14)])], active=active)

def level_bar(prefix, y, markers_active=False, flag=False):
    # current level disc, five stage markers over a bar, next level disc
    markers=[]
    sockets=[]
    for k in range(5):
        x = 560*((k+0.5)/5) - 280
        sockets.append(node("Socket%d"%k,[rt((0.5,0.5),(0.5,0.5),(0.5,0.5),(x,0),(46,46)), img([0.02,0.05,0.12,0.9],"Circle")]))
        markers.append(node("Stage%d"%k,[rt((0.5,0.5),(0.5,0.5),(0.5,0.5),(x,0),(34,34)), img("#FFC730","Circle")], active=markers_active))
    bar = node("LevelBar",[rt((0.5,1),(0.5,1),(0.5,1),(0,y),(860,130)), fade(), entrance("Drop",0.05,0.4)],[
        node("Progress",[rt((0.5,0.5),(0.5,0.5),(0.5,0.5),(0,0),(600,40)), img(None,style="Track"),
                         {"type":"Slider","value":0,"interactable":False,"disabledColor":[1,1,1,1],"fillRect":prefix+"LevelBar/Progress/Fill"}],[
            node("Fill",[rt((0,0),(1,1),(0.5,0.5),(0,0),(0,0)), img(GOLD,"RoundedRect",20)])]),
        node("Sockets",[rt((0.5,0.5),(0.5,0.5),(0.5,0.5),(0,0),(560,50))],sockets),
        node("Stages",[rt((0.5,0.5),(0.5,0.5),(0.5,0.5),(0,0),(560,50))],markers),
        node("Current",[rt((0,0.5),(0,0.5),(0,0.5),(0,0),(120,120)), img(GOLD,"Circle")],[fill_label("Number","1",60,(24,24))]),
        node("Next",[rt((1,0.5),(1,0.5),(1,0.5),(0,0),(120,120)), img([0.02,0.05,0.12,0.9],"Circle")],[fill_label("Number","2",60,(24,24))]
             + ([node("Flag",[rt((0.5,1),(0.5,1),(0.5,0),(30,-16),(70,70)), text("\u2691",60,"MiddleCenter","#FF5A5A")])] if flag else [])),
    ])
    return bar

def screen_root(name, comps, children, active=True):
    return node(name,[stretch(), {"type":"CanvasHelper"}]+comps, children, active)

# ---------------- start screen ----------------
SKIN_COLORS=["#1F4FD8","#FFD940","#A0125E","#40D9FF","#4B1A8C","#FF4E8A","#7A5410","#C07CFF"]
skins=[]
skin_records=[]
for i,c in enumerate(SKIN_COLORS):
    row, col = divmod(i,4)
    ax = (col+0.5)/4
    y = 70 - row*170
    p="Skins/Skin%d"%i
    skins.append(node("Skin%d"%i,[rt((ax,0.5),(ax,0.5),(0.5,0.5),(0,y),(200,150)), img(DARK,"RoundedRect",30,True), button()],[
        node("Selected",[rt((0.5,0.5),(0.5,0.5),(0.5,0.5),(0,0),(136,136)), img(WHITE,"RoundedRect",30)], active=(i==0)),
        node("Swatch",[rt((0.5,0.5),(0.5,0.5),(0.5,0.5),(0,0),(112,112)), img(c,"RoundedRect",22)]),
        node("Locked",[rt((0,0),(1,1),(0.5,0.5),(0,0),(0,0))],[
            node("Dim",[rt((0.5,0.5),(0.5,0.5),(0.5,0.5),(0,0),(112,112)), img([0.02,0.04,0.1,0.6],"RoundedRect",22)]),
            node("Badge",[rt((0.5,0.5),(0.5,0.5),(0.5,0.5),(0,6),(74,74)), img([0.05,0.1,0.2,1],"Circle")]),
            node("Shackle",[rt((0.5,0.5),(0.5,0.5),(0.5,0.5),(0,18),(36,36)), img(WHITE,"Circle")]),
            node("Hole",[rt((0.5,0.5),(0.5,0.5),(0.5,0.5),(0,18),(20,20)), img([0.05,0.1,0.2,1],"Circle")]),
            node("Body",[rt((0.5,0.5),(0.5,0.5),(0.5,0.5),(0,-2),(44,32)), img(WHITE,"RoundedRect",6)]),
            node("Advert",[rt((1,0),(1,0),(1,0),(-4,4),(56,40)), img(ORANGE,"RoundedRect",20)],[
                node("Mark",[rt((0,0),(1,1),(0.5,0.5),(2,0),(0,0)), text("\u25B6",22,"MiddleCenter",WHITE)])]),
        ], active=(i!=0)),
    ]))
    skin_records.append({"Selekted":p+"/Selected","Locked":p+"/Locked","Button":p})

start = screen_root("StartScreen",[
    {"type":"StartScreen","Skins":skin_records,"PurchaseSound":"audio/coin","Progress":"LevelBar/Progress",
     "Clevel":"LevelBar/Current/Number","Nlevel":"LevelBar/Next/Number","Name":"Name",
     "Stages":["LevelBar/Stages/Stage%d"%k for k in range(5)],"Reinforcement":"Reinforcement"},
    {"type":"AudioSource"}, {"type":"FitToHeight","height":1720,"width":1000}],[
    level_bar("", -180),
    node("NameCaption",[rt((0.5,1),(0.5,1),(0.5,1),(0,-330),(640,56)), text("ISLAND_NAME",40,style="Caption"), fade(), entrance("Drop",0.08,0.4)]),
    node("Name",[rt((0.5,1),(0.5,1),(0.5,1),(0,-392),(640,112)), img([0.96,0.97,0.98,0.96],"RoundedRect",56,True),
                 {"type":"InputField","characterLimit":16,"textComponent":"Name/Text","placeholder":"Name/Placeholder",
                  "caretColor":[0.1,0.16,0.22,1],"selectAllOnFocus":True}, fade(), entrance("Drop",0.1,0.4)],[
        node("Text",[rt((0,0),(1,1),(0.5,0.5),(-20,0),(-150,-20)), text("",54,"MiddleCenter","#1B2A38")]),
        node("Placeholder",[rt((0,0),(1,1),(0.5,0.5),(-20,0),(-150,-20)), text("ISLAND_NAME",54,"MiddleCenter",[0.1,0.16,0.22,0.4])]),
        node("Pencil",[rt((1,0.5),(1,0.5),(1,0.5),(-18,0),(76,76)), img(GOLD,"Circle")],[
            fill_label("Mark","\u270E",44,(16,16))]),
    ]),
    node("Reinforcement",[rt((0.5,1),(0.5,1),(0.5,1),(0,-548),(680,112)), img(None,ray=True,style="ButtonSecondary"), button(), fade(), entrance("Drop",0.14,0.4)],[
        node("Text",[rt((0,0),(1,1),(0.5,0.5),(-100,0),(-268,-20)), text("REINFORCEMENT",46,style="Body")]),
        advert_pill("Advert",(-14,0),(210,68),(1,0.5), caption="FREE"),
    ]),
    node("Start",[rt((0.5,0),(0.5,0),(0.5,0),(0,500),(600,160)), img(None,ray=True,style="ButtonPrimary"),
                  button([{"target":".","method":"StartScreen.StartGame"},{"target":".","method":"VibrationUI.OnVibration"}]), fade(), entrance("Pop",0.2,0.4)],[
        fill_label("Text","START",84,(60,30),style="Hero")]),
    node("Skins",[rt((0,0),(1,0),(0.5,0),(0,30),(-60,440)), img(None,style="Panel"), fade(), entrance("Rise",0.1,0.45)],[
        node("Title",[rt((0.5,1),(0.5,1),(0.5,1),(0,-14),(600,70)), text("SKINS",46,style="Body")])]+skins),
])

# ---------------- in-game hints ----------------
hints = node("InGameHints",[stretch(),{"type":"CanvasHelper"}],[
    node("PlayHint",[rt((0.5,0),(0.5,0),(0.5,0),(0,360),(760,260)),{"type":"LoopObj"},{"type":"HideAfter","_seconds":8}, fade(), entrance("Rise",0.1,0.4)],[
        node("Ring",[rt((0.5,1),(0.5,1),(0.5,1),(0,0),(150,150)), img([1,1,1,0.35],"Circle")],[
            node("Thumb",[rt((0.5,0.5),(0.5,0.5),(0.5,0.5),(0,0),(70,70)), img([1,1,1,0.95],"Circle")])]),
        node("Pill",[rt((0.5,0),(0.5,0),(0.5,0),(0,0),(760,90)), img(None,style="Pill")],[
            fill_label("Text","HINT_STEER",46,(40,16),style="Body")]),
    ], active=False),
    node("BossText",[rt((0.5,1),(0.5,1),(0.5,1),(0,-300),(760,110)), img([0.82,0.16,0.14,0.92],"RoundedRect",55),
                     {"type":"HideAfter","_seconds":3}, fade(), entrance("Pop",0.0,0.35)],[
        fill_label("Text","BOSS_COMING",54,(40,20),style="Value")], active=False),
])

# ---------------- score menu ----------------
def stat_row(name, key, y):
    return node(name,[rt((0,1),(1,1),(0.5,1),(0,y),(-60,84))],[
        node("Label",[rt((0,0),(0.6,1),(0,0.5),(10,0),(0,0)), text(key,50,"MiddleLeft",style="Label")]),
        node("Value",[rt((0.5,0),(1,1),(1,0.5),(-10,0),(0,0)), text("0",56,"MiddleRight",rich=True,style="Value")]),
    ])

def upgrade_card(name, x, icon, icon_color, key):
    p="Upgrades/"+name
    ax = {-320:1/6, 0:0.5, 320:5/6}[x]
    return node(name,[rt((ax,0.5),(ax,0.5),(0.5,0.5),(0,-20),(290,360)), img(None,ray=True,style="Panel"), button()],[
        node("Icon",[rt((0.5,1),(0.5,1),(0.5,1),(0,-18),(110,110)), img([1,1,1,0.12],"Circle")],[
            fill_label("Glyph",icon,70,(10,10),icon_color)]),
        node("Name",[rt((0.5,1),(0.5,1),(0.5,1),(0,-136),(270,56)), text(key,40,style="Caption")]),
        node("Value",[rt((0.5,1),(0.5,1),(0.5,1),(0,-192),(270,76)), text("+20%",64,"MiddleCenter","#7CF29A")]),
        # the price pill is the cost text's own object, so that hiding the price hides all of it
        node("Price",[rt((0.5,0),(0.5,0),(0.5,0),(0,20),(230,72)), img(GREEN,"RoundedRect",36), text("10",48,"MiddleCenter",WHITE)],[
            node("Coin",[rt((0,0.5),(0,0.5),(0,0.5),(10,0),(52,52)), img("#F5C242","Circle")],[
                node("Inner",[rt((0.5,0.5),(0.5,0.5),(0.5,0.5),(0,0),(32,32)), img("#E0A526","Circle")])]),
        ]),
        advert_pill("Advert",(0,20),(230,72),(0.5,0)),
    ])

upgrades = node("Upgrades",[rt((0,0),(1,0),(0.5,0),(0,250),(-30,440)), fade(), entrance("Rise",0.2,0.45),
    {"type":"UpgradeEndStage","_startScreen":None,
     "MoreUnitButton":"Upgrades/Units","HpUpgradeButton":"Upgrades/Health","DpUpgradeButton":"Upgrades/Damage",
     "MoreUnitText":"Upgrades/Units/Value","HpUpgradText":"Upgrades/Health/Value","DpUpgradText":"Upgrades/Damage/Value",
     "MoreUnitCostText":"Upgrades/Units/Price","HpUpgradCostText":"Upgrades/Health/Price","DpUpgradCostText":"Upgrades/Damage/Price",
     "MoreUnitAdIcon":"Upgrades/Units/Advert","HpUpgradAdIcon":"Upgrades/Health/Advert","DpUpgradAdIcon":"Upgrades/Damage/Advert"}],[
    node("Title",[rt((0.5,1),(0.5,1),(0.5,1),(0,0),(700,60)), text("UPGRADE",46,style="Body")]),
    upgrade_card("Health",-320,"\u2764","#FF5A5A","HEALTH"),
    upgrade_card("Damage",0,"\u2694","#FFB03A","DAMAGE"),
    upgrade_card("Units",320,"\u265F","#7FC8FF","UNITS"),
])
del upgrades["components"][3]["_startScreen"]

score = screen_root("ScoreMenu",[
    {"type":"CanvasGroup","interactable":False},
    {"type":"ScoreMenu","Title":"Title","Clevel":"LevelBar/Current/Number","Nlevel":"LevelBar/Next/Number",
     "Score":"Stats/Score/Value","SizeText":"Stats/Size/Value","ArmyCountText":"Stats/Army/Value","InfluenceText":"Stats/Influence/Value",
     "Progress":"LevelBar/Progress","Stages":["LevelBar/Stages/Stage%d"%k for k in range(5)],"audio":".",
     "WinSound":"audio/win","LoseSound":"audio/lose","ProgressSound":"audio/pop","GetStage":"audio/coin","NewLevel":"audio/horn",
     "NextButton":"Next","XRewardMoneyText":"RewardMoney/Amount","RewardBonus":"Upgrades","RewardMoney":"RewardMoney",
     "RewardRevive":"Revive","LoseSprite":"ui/sprites/stage_lost","Restart":"Restart","ScoreMenuObj":".",
     "Shine":"Shine","Flag":"LevelBar/Next/Flag","NewTowerPercent":"NewBuilding/Percent","NewTowerLine":"NewBuilding/Bar"},
    {"type":"AudioSource"}, entrance("Fade",0.0,0.25), {"type":"FitToHeight","height":1800,"width":1000}],[
    node("Backdrop",[rt((0,0),(1,1),(0.5,0.5),(0,0),(0,0)), img(None,ray=True,style="Backdrop"), {"type":"CoverScreen"}]),
    node("Shine",[rt((0,1),(1,1),(0.5,0.5),(0,-255),(-40,210)), img([1,0.82,0.3,0.16],"RoundedRect",105)], active=False),
    node("Title",[rt((0,1),(1,1),(0.5,1),(0,-180),(-80,150)), text("STAGECLEAR",108,style="Display"), fade(), entrance("Drop",0.0,0.45)]),
    level_bar("", -360, flag=True),
    node("Stats",[rt((0.5,1),(0.5,1),(0.5,1),(0,-520),(860,400)), img(None,style="Panel"), fade(), entrance("Rise",0.1,0.45)],[
        stat_row("Size","SIZE",-24), stat_row("Army","ARMY",-108), stat_row("Influence","INFLUENCE",-192),
        node("Divider",[rt((0,1),(1,1),(0.5,1),(0,-286),(-60,4)), img([1,1,1,0.2],"Rectangle")]),
        node("Score",[rt((0,1),(1,1),(0.5,1),(0,-298),(-60,90))],[
            node("Label",[rt((0,0),(0.6,1),(0,0.5),(10,0),(0,0)), text("SCORE",56,"MiddleLeft",GOLD)]),
            node("Value",[rt((0.5,0),(1,1),(1,0.5),(-10,0),(0,0)), text("0",72,"MiddleRight",GOLD)]),
        ]),
    ]),
    node("NewBuilding",[rt((0.5,1),(0.5,1),(0.5,1),(0,-944),(860,130)), fade(), entrance("Rise",0.15,0.45)],[
        node("Label",[rt((0,1),(0.7,1),(0,1),(0,0),(0,56)), text("NEW_BUILDING",42,"MiddleLeft",style="Caption")]),
        node("Percent",[rt((0.7,1),(1,1),(1,1),(0,0),(0,56)), text("0%",44,"MiddleRight",style="Body")]),
        node("Bar",[rt((0,0),(1,0),(0.5,0),(0,10),(0,40)), img(None,style="Track"),
                    {"type":"Slider","value":0,"interactable":False,"disabledColor":[1,1,1,1],"fillRect":"NewBuilding/Bar/Fill"}],[
            node("Fill",[rt((0,0),(1,1),(0.5,0.5),(0,0),(0,0)), img("#7FC8FF","RoundedRect",20)])]),
    ]),
    upgrades,
    node("RewardMoney",[rt((0.5,0),(0.5,0),(0.5,0),(0,360),(700,190)), img(None,ray=True,style="ButtonAdvert"), button([{"target":".","method":"ScoreMenu.MoneyReward"},{"target":".","method":"VibrationUI.OnVibration"}]), {"type":"CanvasGroup"},{"type":"NeedsConnection"}],[
        node("Text",[rt((0,0.5),(1,1),(0.5,0.5),(40,-4),(-200,-10)), text("REWARD_MONEY",50,"MiddleCenter",WHITE)]),
        node("Amount",[rt((0,0),(1,0.5),(0.5,0.5),(40,6),(-200,-10)), text("100$",60,"MiddleCenter","#FFF3C4")]),
        node("Play",[rt((0,0.5),(0,0.5),(0,0.5),(30,0),(120,120)), img(WHITE,"Circle")],[
            node("Mark",[rt((0.5,0.5),(0.5,0.5),(0.5,0.5),(6,0),(90,90)), text("\u25B6",60,"MiddleCenter",ORANGE)])]),
    ], active=False),
    node("Revive",[rt((0.5,0),(0.5,0),(0.5,0),(0,380),(640,160)), img(None,ray=True,style="ButtonAdvert"), button(), {"type":"CanvasGroup"},{"type":"NeedsConnection"}],[
        node("Text",[rt((0,0),(1,1),(0.5,0.5),(-70,0),(-230,-30)), text("REVIVE",66,style="Button")]),
        advert_pill("Advert",(-20,0),(200,80),(1,0.5), color=[0.55,0.22,0.0,0.55]),
    ], active=False),
    node("Restart",[rt((0.5,0),(0.5,0),(0.5,0),(0,220),(520,130)), img(None,ray=True,style="ButtonSecondary"), button(), fade(), entrance("Pop",0.2,0.4)],[
        fill_label("Text","RESTART",56,(60,24),style="Button")], active=False),
    # the body's animation the scenarios start once the menu can be pressed: the next button pops
    node("Next",[rt((0.5,0),(0.5,0),(0.5,0),(0,60),(520,140)), img(None,ray=True,style="ButtonGo"), button(interactable=False), entrance("Pop",0.0,0.4,play=False)],[
        fill_label("Text","NEXT",64,(60,24),style="Button")]),
], active=False)

# ---------------- rate us ----------------
stars=[]
for i in range(5):
    x=(i-2)*140
    stars.append(node("Star%d"%(i+1),[rt((0.5,0.5),(0.5,0.5),(0.5,0.5),(x,-10),(124,124)), img([1,1,1,0.001],"Circle",0,True),
        button([{"target":".","method":"RateUsPanel.Score","int":i+1}])],[
        fill_label("Empty","\u2605",100,(0,0),[0.1,0.16,0.22,0.18]),
        node("Lit",[rt((0,0),(1,1),(0.5,0.5),(0,0),(0,0)), text("\u2605",100,"MiddleCenter","#FFC730")], active=False)]))
rate = screen_root("RateUs",[{"type":"RateUsPanel","_stars":["Card/Stars/Star%d/Lit"%(i+1) for i in range(5)]}],[
    node("Backdrop",[rt((0,0),(1,1),(0.5,0.5),(0,0),(0,0)), img([0.02,0.05,0.12,0.6],"Rectangle",0,True), {"type":"CoverScreen"}]),
    node("Card",[rt((0.5,0.5),(0.5,0.5),(0.5,0.5),(0,80),(900,700)), img(None,ray=True,style="Card"), fade(), entrance("Pop",0.0,0.4)],[
        node("Title",[rt((0.5,1),(0.5,1),(0.5,1),(0,-50),(800,90)), text("RATE_US_TITLE",64,style="CardTitle")]),
        node("Text",[rt((0.5,1),(0.5,1),(0.5,1),(0,-150),(780,120)), dict(text("RATE_US_TEXT",46,style="CardBody"),wrap=True)]),
        node("Stars",[rt((0.5,0.5),(0.5,0.5),(0.5,0.5),(0,-40),(720,140))],stars),
    ]),
    node("Rate",[rt((0.5,0.5),(0.5,0.5),(0.5,0.5),(0,-170),(560,130)), img(None,ray=True,style="ButtonGo"),
                 button([{"target":".","method":"RateUsPanel.Rate"}]), fade(), entrance("Pop",0.1,0.4)],[fill_label("Text","RATE",60,(60,24),style="Button")]),
    node("Close",[rt((0.5,0.5),(0.5,0.5),(0.5,0.5),(0,-330),(420,100)), img(None,ray=True,style="ButtonQuiet"),
                  button([{"target":".","method":"RateUsPanel.Close"}]), fade(), entrance("Pop",0.15,0.4)],[fill_label("Text","LATER",48,(40,20),style="Body")]),
], active=False)

for name,obj in [("start_screen",start),("score_menu",score),("rate_us",rate),("in_game_hints",hints)]:
    with open(os.path.join(OUT,name+".json"),"w") as f:
        json.dump(obj,f,indent=2,ensure_ascii=False); f.write("\n")
