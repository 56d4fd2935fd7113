#!/usr/bin/env python3
"""Writes the game's data tables into data/tables/ from the parameter lists below.

Run from anywhere:  python3 data/tools/generate_tables.py
Running it twice gives the same files byte for byte.  Every table it writes is listed in
WRITERS at the bottom; TranslateData.txt (the tutorial dialogs) is written by hand and not
touched here.

Table text format: UTF-8, fields split by '|', lists by '-', pairs by '*', LF between
records, no LF after the last record, ids ascending.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TABLES = os.path.normpath(os.path.join(HERE, "..", "tables"))

# ---------------------------------------------------------------------------------------------
# writing helpers
# ---------------------------------------------------------------------------------------------


def field(value, in_list=False):
    s = str(value)
    if "|" in s or "\n" in s or "\r" in s:
        raise ValueError(f"field {s!r} holds a separator")
    if in_list and ("-" in s or "*" in s):
        raise ValueError(f"text {s!r} inside a list field holds '-' or '*'")
    return s


def idmap(pairs):
    """[(id, count), ...] -> '2001*5-2002*10' (ids must not repeat)."""
    ids = [p[0] for p in pairs]
    if len(set(ids)) != len(ids):
        raise ValueError(f"repeated id in {pairs}")
    return "-".join(f"{a}*{b}" for a, b in pairs)


def write_table(name, rows, key=0):
    """rows: list of lists of field values; written in the given order, which must ascend."""
    lines = []
    last = None
    for r in rows:
        k = r[key]
        if last is not None and isinstance(k, int) and k <= last:
            raise ValueError(f"{name}: id {k} after {last}")
        last = k if isinstance(k, int) else last
        lines.append("|".join(field(v) for v in r))
    text = "\n".join(lines)
    path = os.path.join(TABLES, name + ".txt")
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text)
    return len(rows)


def r10(x):
    return int(round(x / 10.0)) * 10


# ---------------------------------------------------------------------------------------------
# items (KnapsackData): Id|Icon|Name|Price|AnimType|UseState|Grounp|Color|Description
# UseState: 1 battle item, 2 usable from the bag, 0 not usable.
# ---------------------------------------------------------------------------------------------

# (id, icon, name, grade, description)
MATERIALS = [
    (2001, "Prop_Wheat", "小麦", 1, "农田里最常见的作物，可以磨成面粉，也能喂养牲畜。"),
    (2002, "Prop_Corn", "玉米", 1, "金黄饱满的玉米，是牧场饲料的主要原料。"),
    (2003, "Prop_Rice", "水稻", 1, "水田里收获的稻谷，做成米饭香喷喷。"),
    (2004, "Prop_Cotton", "棉花", 2, "柔软洁白的棉花，纺织匠人最爱的原料。"),
    (2005, "Prop_Pearl", "珍珠", 4, "深海蚌壳里孕育的珍珠，圆润光洁，价值不菲。"),
    (2006, "Prop_Potato", "土豆", 1, "耐放又顶饱的土豆，厨房里的常客。"),
    (2007, "Prop_Sugarcane", "甘蔗", 2, "清甜多汁的甘蔗，可以熬出上好的蔗糖。"),
    (2008, "Prop_Carrot", "胡萝卜", 1, "脆甜的胡萝卜，据说多吃眼睛亮。"),
    (2009, "Prop_Tomato", "番茄", 1, "红彤彤的番茄，炒蛋做汤都好吃。"),
    (2010, "Prop_Pumpkin", "南瓜", 2, "个头硕大的南瓜，熬粥又甜又糯。"),
    (2011, "Prop_Strawberry", "草莓", 2, "香甜的草莓，王城贵族的下午茶少不了它。"),
    (2012, "Prop_Grape", "葡萄", 2, "一串串紫葡萄，可以榨汁，也能酿酒。"),
    (2013, "Prop_Tea", "茶叶", 3, "高山茶园采下的嫩芽，清香怡人。"),
    (2014, "Prop_Coffee", "咖啡豆", 3, "远方商队带来的豆种，烘焙后香气浓郁。"),
    (2015, "Prop_Ginseng", "人参", 4, "生长多年的老山参，大补元气。"),
    (2016, "Prop_Mithril", "秘银矿石", 4, "闪着银蓝光泽的稀有矿石，是锻造秘银装备的关键材料。"),
    (2017, "Prop_Adamant", "精金矿石", 4, "坚硬无比的精金矿，只有最好的锻造炉才能熔炼。"),
    (2018, "Prop_StarSand", "星辰砂", 5, "传说是坠落的星星碎成的砂砾，锻造神器必不可少。"),
    (2019, "Prop_Fertilizer", "普通肥料", 1, "农田生产时每分钟消耗的肥料，库存不足时农田会停工。"),
    (2020, "Prop_Fertilizer2", "高级肥料", 2, "果园和经济作物园使用的高级肥料。"),
    (2021, "Prop_Fertilizer3", "魔法肥料", 3, "注入了魔力的肥料，茶园和药圃离不开它。"),
    (2022, "Prop_Egg", "鸡蛋", 1, "养鸡场每天捡回来的新鲜鸡蛋。"),
    (2023, "Prop_Milk", "牛奶", 1, "奶牛场挤出的新鲜牛奶。"),
    (2024, "Prop_Wool", "羊毛", 2, "牧羊场剪下的羊毛，保暖又轻盈。"),
    (2025, "Prop_Pork", "猪肉", 1, "养猪场出产的鲜肉。"),
    (2026, "Prop_Beef", "牛肉", 2, "肉牛场出产的上等牛肉。"),
    (2027, "Prop_Mutton", "羊肉", 2, "鲜嫩的羊肉，烤串最合适。"),
    (2028, "Prop_Antler", "鹿茸", 4, "鹿苑里取下的鹿茸，名贵的药材。"),
    (2029, "Prop_Feed", "普通饲料", 1, "牧场生产时每分钟消耗的饲料，库存不足时牧场会停工。"),
    (2030, "Prop_Feed2", "高级饲料", 2, "牧羊场、肉牛场和鹿苑使用的高级饲料。"),
    (2031, "Prop_Log", "原木", 1, "伐木场运来的原木，可以加工成木板。"),
    (2032, "Prop_Stone", "石料", 1, "采石场开出的石料，可以打磨成大理石。"),
    (2033, "Prop_Clay", "黏土", 1, "河边挖来的黏土，是烧制砖瓦的原料。"),
    (2034, "Prop_Sand", "石英砂", 2, "细腻的石英砂，烧制玻璃的原料。"),
    (2035, "Prop_IronOre", "铁矿石", 1, "最常见的矿石，锻造初级装备的主要材料。"),
    (2036, "Prop_CopperOre", "铜矿石", 2, "锻造20级装备所需的矿石。"),
    (2037, "Prop_SilverOre", "银矿石", 3, "锻造30级装备所需的矿石。"),
    (2038, "Prop_Coal", "煤炭", 1, "烧窑炼铁都少不了的燃料。"),
    (2039, "Prop_Leather", "皮革", 2, "鞣制好的兽皮，可以卖给皮匠。"),
    (2040, "Prop_Silk", "蚕丝", 3, "光滑坚韧的蚕丝，织成丝绸价格翻倍。"),
    (2041, "Prop_Herb", "草药", 1, "野外随处可见的草药，药剂师制作生命试剂的原料。"),
    (2042, "Prop_Lingzhi", "灵芝", 3, "生长在古树下的灵芝，高级药水的原料。"),
    (2043, "Prop_MagicCrystal", "魔晶石", 3, "蕴含魔力的晶石，可用于制药和强化。"),
    (2044, "Prop_FireFlower", "火焰花", 2, "花瓣摸上去是温热的，用来调制暖身药剂。"),
    (2045, "Prop_StrengthenStone", "强化石", 2, "强化装备使用的基础材料。"),
    (2046, "Prop_StrengthenStone2", "高级强化石", 3, "强化到5级以上需要的强化石。"),
    (2047, "Prop_StrengthenStone3", "完美强化石", 4, "强化到10级以上需要的强化石。"),
    (2048, "Prop_PracticeBook", "修炼秘籍", 3, "修炼馆使用，每本增加100点修炼经验。"),
    (2049, "Prop_DragonBlood", "龙血", 5, "巨龙的血液，炽热而珍贵。"),
    (2050, "Prop_LuckyCharm", "幸运符", 4, "高等级强化时需要的护符。"),
    (2051, "Prop_Bone", "兽骨", 1, "击败野兽后留下的骨头，加工厂能把它做成肥料。"),
    (2052, "Prop_Fang", "兽牙", 2, "锋利的兽牙，制作高级肥料和药剂的材料。"),
    (2053, "Prop_DragonScale", "龙鳞", 5, "坚硬的龙鳞，传说中的锻造材料。"),
    (2054, "Prop_EquipScrap", "装备碎片", 1, "分解装备得到的碎片，锻造新装备时需要。"),
    (2055, "Prop_BeastHeart", "魔兽之心", 4, "强大魔兽的心脏，仍在微微跳动。"),
    (2056, "Prop_AncientScroll", "古代卷轴", 4, "记载着失传技艺的卷轴，收藏家愿意高价收购。"),
    (2057, "Prop_PhoenixFeather", "凤凰羽毛", 5, "浴火重生的凤凰留下的羽毛，价值连城。"),
    (2058, "Prop_ElfTear", "精灵之泪", 4, "精灵的眼泪凝成的宝石，纯净无瑕。"),
    (2059, "Prop_ShadowCrystal", "暗影结晶", 3, "暗影生物死后凝结的晶体。"),
    (2060, "Prop_ManaEssence", "魔力精华", 3, "分解装备时提炼出的魔力，锻造和强化都需要它。"),
    (2061, "Prop_GodIron", "神铁", 5, "天空之城遗迹里出土的神铁，锻造60级装备的核心材料。"),
]

GIFT = (2062, "Prop_StarterGift", "新手礼包", 5,
        "领主的见面礼：60点经验、10000金币、1000钻石和一整套新手装备。")

# fish items: the catches of the fish table (4501-4525 -> 2101-2125)
FISH = [
    # (fish id, name, grade)
    (4501, "鲫鱼", 1), (4502, "草鱼", 1), (4503, "鲤鱼", 1), (4504, "鲢鱼", 1), (4505, "小黄鱼", 1),
    (4506, "泥鳅", 1), (4507, "河虾", 2), (4508, "螃蟹", 2), (4509, "鲈鱼", 2),
    (4510, "鳜鱼", 2), (4511, "鳗鱼", 2), (4512, "秋刀鱼", 2), (4513, "带鱼", 2), (4514, "鱿鱼", 3),
    (4515, "三文鱼", 3), (4516, "石斑鱼", 3), (4517, "金枪鱼", 3), (4518, "龙虾", 3), (4519, "河豚", 3),
    (4520, "海胆", 3),
    (4521, "金龙鱼", 4), (4522, "锦鲤王", 4), (4523, "深海巨鲸", 5), (4524, "彩虹鱼", 4), (4525, "龙鱼", 5),
]


def fish_item(fid):
    return 2101 + (fid - 4501)


# battle items: (id, icon, name, AnimType, Grounp, grade, description)
BATTLE_ITEMS = [
    (2201, "Prop_HerbPaste", "药草泥", "道具治疗", "友方", 1, "战斗中使用，恢复目标10%最大生命。"),
    (2202, "Prop_PotionS", "小瓶生命试剂", "道具治疗", "友方", 1, "战斗中使用，恢复目标20%最大生命。"),
    (2203, "Prop_PotionM", "中瓶生命药水", "道具治疗", "友方", 2, "战斗中使用，恢复目标30%最大生命。"),
    (2204, "Prop_PotionL", "大瓶生命药水", "道具治疗", "友方", 3, "战斗中使用，恢复目标50%最大生命。"),
    (2205, "Prop_PotionXL", "特级生命药水", "道具治疗", "友方", 4, "战斗中使用，恢复目标80%最大生命。"),
    (2206, "Prop_WarmPotion", "暖身药剂", "道具解寒", "友方", 2, "战斗中使用，解除目标的寒冷状态。"),
    (2207, "Prop_WakePotion", "清醒药剂", "道具解晕", "友方", 2, "战斗中使用，解除目标的眩晕状态。"),
    (2208, "Prop_ArmorBreaker", "破甲药剂", "道具破甲", "敌方", 3, "对敌人使用，本场战斗中降低其20%物理防御和魔法防御。"),
    (2209, "Prop_StonePotion", "坚固药剂", "道具坚固", "友方", 2, "本场战斗中提高目标20%物理防御和魔法防御。"),
    (2210, "Prop_SwiftPotion", "疾风药剂", "道具增速", "友方", 3, "本场战斗中提高目标20%速度。"),
    (2211, "Prop_RagePotion", "狂暴药剂", "道具增攻", "友方", 3, "本场战斗中提高目标20%物理攻击和魔法攻击。"),
    (2212, "Prop_GiantPotion", "巨人药剂", "道具增血", "友方", 3, "本场战斗中提高目标50%生命上限。"),
    (2213, "Prop_StunBomb", "眩晕炸弹", "道具眩晕", "敌方", 3, "对敌人使用，使其眩晕一回合。"),
]
EXP_POTION = (2214, "Prop_ExpPotion", "经验药水", 3, "在背包中使用，领主获得200点经验。")

# factory materials above 2300 (inn upgrades)
CRAFTED = [
    (2301, "Prop_Plank", "木板", 1, "原木刨成的木板，升级迷你帐篷和民宿需要它。"),
    (2302, "Prop_Brick", "砖块", 2, "黏土烧成的青砖，升级民宿、旅馆和院子的材料。"),
    (2303, "Prop_Glass", "玻璃", 2, "透亮的玻璃，升级旅馆和别墅的材料。"),
    (2304, "Prop_Marble", "大理石", 3, "打磨光亮的大理石，院子和别墅的门面。"),
    (2305, "Prop_GlazedTile", "琉璃瓦", 3, "五彩的琉璃瓦，中华院子的屋顶少不了它。"),
    (2306, "Prop_SilkCloth", "丝绸", 4, "华美的丝绸帷幔，顶级别墅的装饰。"),
]

# stamina foods 2401-2428: (id, icon, name, grade); the stamina each gives is fixed by the game.
FOODS = [
    (2401, "Food_Mantou", "馒头", 1), (2402, "Food_Bread", "烤面包", 2), (2403, "Food_Rice", "米饭", 1),
    (2404, "Food_CornCake", "玉米饼", 1), (2405, "Food_TomatoEgg", "番茄炒蛋", 2), (2406, "Food_Mash", "土豆泥", 1),
    (2407, "Food_PumpkinPorridge", "南瓜粥", 2), (2408, "Food_Cake", "草莓蛋糕", 3), (2409, "Food_BoiledEgg", "水煮蛋", 1),
    (2410, "Food_Cereal", "牛奶麦片", 1), (2411, "Food_Drumstick", "烤鸡腿", 2), (2412, "Food_BraisedPork", "红烧肉", 2),
    (2413, "Food_GrilledFish", "烤鱼", 1), (2414, "Food_FishSoup", "鱼汤", 2), (2415, "Food_Steak", "牛排", 3),
    (2416, "Food_Kebab", "羊肉串", 2), (2417, "Food_GrapeJuice", "葡萄汁", 2), (2418, "Food_Salad", "蔬菜沙拉", 2),
    (2419, "Food_Dumpling", "饺子", 2), (2420, "Food_Bun", "包子", 1), (2421, "Food_Coffee", "咖啡", 3),
    (2422, "Food_MilkTea", "奶茶", 3), (2423, "Food_Sushi", "寿司", 3), (2424, "Food_CarrotJuice", "胡萝卜汁", 1),
    (2425, "Food_GinsengSoup", "人参鸡汤", 4), (2426, "Food_Seafood", "海鲜大餐", 4), (2427, "Food_Feast", "满汉全席", 5),
    (2428, "Prop_StaminaPotion", "体力药剂", 3),
]


def food_stamina(i):
    # the amounts the bag applies when a food is eaten
    if i in (2401, 2403, 2410, 2413):
        return 50
    if i in (2404, 2406, 2420):
        return 40
    if i in (2409, 2424):
        return 30
    if i == 2411:
        return 60
    return 100


PSEUDO = [
    (2901, "Prop_Gold", "金币", 1, "王城通用的货币。"),
    (2902, "Prop_Diamond", "钻石", 5, "珍贵的钻石，可以在商城购物、招募英雄。"),
    (2903, "Prop_Exp", "经验", 3, "领主的经验，攒够了就能在状态栏升级。"),
    (2904, "Prop_Stamina", "体力", 2, "出战需要消耗体力，每分钟自动恢复10点。"),
]

GRADE_PRICE = {1: 10, 2: 30, 3: 50, 4: 100, 5: 300}


def items():
    rows = []
    for i, icon, name, g, d in MATERIALS:
        rows.append([i, icon, name, GRADE_PRICE[g], "无", 0, "无", g, d])
    i, icon, name, g, d = GIFT
    rows.append([i, icon, name, 0, "无", 2, "无", g, d])
    for fid, name, g in FISH:
        rows.append([fish_item(fid), f"Fish_{fid}", name, GRADE_PRICE[g], "无", 0, "无", g,
                     f"钓鱼钓到的{name}，可以卖掉，也能送去加工厂做成美食。"])
    for i, icon, name, shape, side, g, d in BATTLE_ITEMS:
        rows.append([i, icon, name, GRADE_PRICE[g], shape, 1, side, g, d])
    i, icon, name, g, d = EXP_POTION
    rows.append([i, icon, name, GRADE_PRICE[g], "无", 2, "无", g, d])
    for i, icon, name, g, d in CRAFTED:
        rows.append([i, icon, name, GRADE_PRICE[g], "无", 0, "无", g, d])
    for i, icon, name, g in FOODS:
        s = food_stamina(i)
        d = f"在背包中食用，恢复{s}点体力。" if i != 2428 else f"浓缩的体力精华，在背包中使用恢复{s}点体力。"
        rows.append([i, icon, name, GRADE_PRICE[g], "无", 2, "无", g, d])
    for i, icon, name, g, d in PSEUDO:
        rows.append([i, icon, name, 0, "无", 0, "无", g, d])
    rows.sort(key=lambda r: r[0])
    return rows


ITEM_ROWS = items()
ITEM = {r[0]: r for r in ITEM_ROWS}


def iname(i):
    return ITEM[i][2]


# ---------------------------------------------------------------------------------------------
# gems (GemsData): B_Id|B_Icon|B_Name|B_Level|B_Hp|B_Attack|B_MagicAttack|B_Defense|
#                  B_MagicDefense|B_Speed|B_Hit|B_HitDamage|Description|B_Type
# ---------------------------------------------------------------------------------------------

GEM_ATTACK = [15, 35, 70, 140, 280, 500, 800]
GEM_HP = [100, 250, 500, 1000, 2000, 3500, 6000]
GEM_DEF = [10, 25, 50, 100, 200, 350, 600]
GEM_SPEED = [5, 10, 20, 35, 60, 90, 130]
GEM_HIT = [10, 20, 40, 70, 110, 160, 220]
GEM_KINDS = [
    # (first id, colour, icon stem, what it raises)
    (4001, "红宝石", "Gem_Red"),
    (4101, "黄宝石", "Gem_Yellow"),
    (4201, "蓝宝石", "Gem_Blue"),
    (4301, "绿宝石", "Gem_Green"),
]
LEVEL_WORD = ["一", "二", "三", "四", "五", "六", "七"]


def gem_rows():
    rows = []
    for base, colour, icon in GEM_KINDS:
        for lv in range(1, 8):
            k = lv - 1
            hp = atk = matk = de = mde = spd = hit = hd = 0
            if colour == "红宝石":
                atk, matk = GEM_ATTACK[k], GEM_ATTACK[k]
                d = f"镶嵌在红色孔位，物理攻击和魔法攻击各+{atk}。"
            elif colour == "黄宝石":
                hp = GEM_HP[k]
                d = f"镶嵌在黄色孔位，生命上限+{hp}。"
            elif colour == "蓝宝石":
                de, mde = GEM_DEF[k], GEM_DEF[k]
                d = f"镶嵌在蓝色孔位，物理防御和魔法防御各+{de}。"
            else:
                spd, hit = GEM_SPEED[k], GEM_HIT[k]
                d = f"镶嵌在绿色孔位，速度+{spd}，暴击+{hit}。"
            rows.append([base + k, f"{icon}_{lv}", f"{LEVEL_WORD[k]}级{colour}", lv, hp, atk, matk, de, mde,
                         spd, hit, hd, d, colour])
    return rows


GEM_ROWS = gem_rows()
GEM = {r[0]: r for r in GEM_ROWS}

# ---------------------------------------------------------------------------------------------
# skills (SkillData): Skill_ID|Skill_Icon|Skill_Name|Skill_AnimType|Skill_AttackType|Skill_Mp|
#                     Skill_CD|Grounp|Introduce
# ---------------------------------------------------------------------------------------------
P, M, X, H, MIX = "物理攻击", "魔法攻击", "魔法穿透攻击", "治疗", "混合攻击"

# single target, damage only: multiplier -> [(name, attack type)]
SINGLE_PLAIN = {
    1.0: [("上勾拳", P), ("灵杖击", M), ("弓击", P), ("极寒爪击", P), ("硬气拳", P), ("劈爪", P),
          ("背水一击", P), ("雷枪刺", MIX), ("杖击", M), ("魔统劈", X), ("致命突刺", P), ("灵刺", M),
          ("剑魔砍", P), ("直矛刺", P), ("上划刺", P), ("大剑劈击", P), ("冥斩", X), ("影刺", P)],
    1.1: [("电锤击", MIX), ("无情撕咬", P), ("重锤打击", P), ("弑神斩", P), ("剧毒咬击", P)],
    1.2: [("圣军刺", P), ("骷髅斩击", P), ("魔幻之刺", M), ("教主击打", M), ("毒斩", P), ("诅咒石拳", X),
          ("火焰刺", M), ("树桩击打", P), ("圣杖劈", M)],
    1.3: [("冰石拳", P), ("重剑砍", P), ("浪花拳", M)],
    1.4: [("重劈", P), ("暗影拳", X), ("贼王之砍", P), ("腐化剑", X), ("巨刃砍", P), ("自然重击", MIX)],
    1.5: [("沉痛爪刺", P), ("圣珠击", M)],
    1.6: [("巨刃重劈", P), ("顺劈斩", P), ("紫光拳", M)],
    1.7: [("双刃斩刺", P)],
    1.8: [("战术上刺", P), ("猩红之爪", P), ("电鸣劈斩", MIX)],
    2.0: [("通心剑", P), ("重骑之力", P)],
}
# (name, attack type, multiplier, extra text)
SINGLE_EXTRA = [
    ("血魔斩", P, 2.0, "并吸取伤害20%的生命"),
    ("噬血冲撞", P, 1.8, "并吸取伤害20%的生命"),
    ("星火跳斩", MIX, 1.8, "有10%几率使目标眩晕"),
    ("裂地电锤", P, 1.6, "有10%几率使目标眩晕"),
    ("浸毒之刃", P, 1.7, "并使目标流血"),
    ("毒灵刺", X, 1.7, "并使目标流血"),
    ("魔神之跃", P, 2.0, "并使目标流血"),
    ("炙热重刺", M, 1.8, "并使目标灼烧"),
    ("幻光重劈", M, 1.8, "并使目标陷入恐惧"),
    ("寒风袭", M, 1.9, "并使目标寒冷减速"),
    ("蚀魔剑", X, 1.5, "并降低目标10%魔法防御，持续两回合"),
    ("降魔斩", P, 1.5, "并降低目标10%物理防御，持续两回合"),
    ("重剑怨气", P, 1.7, "并降低目标10%物理防御，持续两回合"),
    ("猛虎拳", P, 1.8, "并提高自身10%物理攻击，持续两回合"),
    ("彩虹斩", P, 1.6, "无视目标的物理防御"),
]
LINE_PLAIN = {
    0.5: [("热火弹", M), ("小火球术", M)],
    0.6: [("猎术箭", P), ("魔法球", M), ("小型光束", M), ("连续火炮", P), ("单发炮", P)],
    0.7: [("疾影箭", P)],
    0.8: [("牛仔炮弹", P), ("骷髅弹", X)],
    1.0: [("腐火箭", M), ("魄胆箭", P), ("秘法弹", M), ("震魄穿刺", P)],
    1.2: [("紫电击", M)],
    1.3: [("火焰榴弹", M), ("精准射击", P)],
    1.4: [("深渊剑气", X), ("贯穿箭", P), ("居合斩", P)],
    1.6: [("圣军冲刺", P), ("螺旋刺", P)],
    1.7: [("闪电箭", MIX), ("獠牙之刺", P)],
    1.8: [("剑刃之舞", P)],
}
LINE_EXTRA = [
    ("核聚极光", M, 1.0, "有10%几率使其眩晕"),
    ("灭世闪电球", M, 0.7, "有10%几率使其眩晕"),
    ("树灵协助", M, 1.5, "有20%几率使其眩晕"),
    ("雷鸟穿魂枪", MIX, 2.0, "有30%几率使其眩晕"),
    ("山崩地裂", P, 1.6, "有50%几率使其眩晕"),
    ("海盗火弹", P, 1.2, "有20%几率使其灼烧"),
    ("火灵吐焰", M, 1.2, "有20%几率使其灼烧"),
    ("大火球术", M, 1.6, "有30%几率使其灼烧"),
    ("烈火重炮", P, 1.7, "并使其灼烧"),
    ("猎魔追魂箭", P, 2.0, "并使其陷入恐惧"),
    ("神牛之怒", M, 1.8, "提高自身10%魔法攻击，并使其流血"),
    ("恶灵吐息", X, 1.6, "降低其10%魔法防御，并有50%几率使其流血"),
    ("紫刃旋风", M, 1.4, "并降低其10%魔法防御"),
    ("魔龙降世", M, 1.5, "并降低其10%魔法防御"),
    ("焰火之雨", M, 1.7, "并降低其10%物理攻击和魔法攻击"),
    ("亡灵摄魂箭", P, 1.8, "并降低其20%物理攻击"),
    ("激光炮", M, 1.8, "并提高自身20%魔法攻击"),
    ("森林之力", P, 1.9, "并提高自身10%速度"),
    ("猎魔多重箭", P, 2.0, "并提高自身20%暴击几率"),
    ("夺命爪刺", P, 1.4, "每命中一个目标吸取伤害10%的生命"),
]
GROUP = [
    ("灵魂喷涌", X, 0.8, ""),
    ("诡术魔法牌", M, 1.2, ""),
    ("霹雳箭雨", P, 1.1, "有10%几率使其眩晕"),
    ("直破苍穹", P, 1.3, "有20%几率使其眩晕"),
    ("咒术锤打", M, 1.6, "有20%几率使其眩晕"),
    ("巨力神锤", P, 1.6, "有20%几率使其眩晕"),
    ("死灵暴雷术", M, 2.0, "有20%几率使其眩晕"),
    ("石震冰川", M, 1.6, "使其寒冷减速，并有10%几率眩晕"),
    ("末日陨石", M, 1.3, "使其灼烧并减少10点魔法值"),
    ("烈焰爆炸", M, 1.2, "并使其灼烧"),
    ("神之裁决", M, 1.5, "并降低其10%物理防御"),
    ("五芒星剑阵", P, 1.3, "并降低其10%物理攻击"),
    ("死神炸弹", MIX, 0.0, "伤害在80%到400%之间随机，并使其流血"),
    ("虹吸漩涡", X, 2.5, "并减少其20点魔法值"),
]
NEAR_GROUP = [
    ("暗影锤击", P, 1.6, "并提高自身20%魔法攻击"),
    ("深海喷涌", M, 2.0, "但会使其增加20点魔法值"),
]
GROUP_HEAL = [
    ("抚慰众生", 1.2, "并提高全体20%攻击"),
    ("治愈灵瞳", 1.5, "并附加持续治疗"),
    ("暗教群疗术", 1.3, "并附加持续治疗和攻击提升"),
]
# the shapes without a name table: fixed effects
SINGLE_HEAL = ["圣光术", "生命绽放", "回春术"]
GROUP_GAIN = ["守护祝福", "大地庇护"]
GROUP_SUB = ["破甲诅咒", "腐蚀之雾"]

KIND_WORD = {P: "物理", M: "魔法", X: "魔法穿透", MIX: "混合", H: "治疗"}


def pct(m):
    return f"{int(round(m * 100))}%"


def skill_rows():
    rows = []
    sid = [1000]

    def add(name, shape, kind, mp, cd, side, intro):
        sid[0] += 1
        rows.append([sid[0], f"Skill_{sid[0]}", name, shape, kind, mp, cd, side, intro])

    def mp_single(m):
        return 0 if m <= 1.0 else 20 if m <= 1.2 else 30 if m <= 1.5 else 40 if m <= 1.8 else 50

    for m, lst in SINGLE_PLAIN.items():
        for name, kind in lst:
            if m == 1.0:
                add(name, "单体", kind, 0, 0, "敌方", f"普通攻击，对单个敌人造成{pct(m)}的{KIND_WORD[kind]}伤害。")
            else:
                add(name, "单体", kind, mp_single(m), 1, "敌方", f"对单个敌人造成{pct(m)}的{KIND_WORD[kind]}伤害。")
    for name, kind, m, extra in SINGLE_EXTRA:
        if name == "彩虹斩":
            intro = f"对单个敌人造成{pct(m)}的{KIND_WORD[kind]}伤害，{extra}。"
        else:
            intro = f"对单个敌人造成{pct(m)}的{KIND_WORD[kind]}伤害，{extra}。"
        add(name, "单体", kind, mp_single(m) + 10, 2, "敌方", intro)

    def mp_line(m):
        return 30 if m <= 0.8 else 40 if m <= 1.3 else 50 if m <= 1.7 else 60

    for m, lst in LINE_PLAIN.items():
        for name, kind in lst:
            add(name, "单列", kind, mp_line(m), 1, "敌方", f"攻击一整排敌人，造成{pct(m)}的{KIND_WORD[kind]}伤害。")
    for name, kind, m, extra in LINE_EXTRA:
        add(name, "单列", kind, mp_line(m) + 10, 2, "敌方",
            f"攻击一整排敌人，造成{pct(m)}的{KIND_WORD[kind]}伤害，{extra}。")
    for name, kind, m, extra in GROUP:
        mp = 90 if m >= 2.5 else 70 if m >= 1.5 or name == "死神炸弹" else 60
        if extra:
            mp = min(90, mp + 10)
        if name == "死神炸弹":
            intro = f"攻击全体敌人，造成{KIND_WORD[kind]}伤害，{extra}。"
        else:
            intro = f"攻击全体敌人，造成{pct(m)}的{KIND_WORD[kind]}伤害" + (f"，{extra}。" if extra else "。")
        add(name, "群体", kind, mp, 3, "敌方", intro)
    for name, kind, m, extra in NEAR_GROUP:
        add(name, "近身群体", kind, 70, 3, "敌方", f"冲入敌阵攻击全体敌人，造成{pct(m)}的{KIND_WORD[kind]}伤害，{extra}。")
    for name, m, extra in GROUP_HEAL:
        add(name, "群体治疗", H, 60, 3, "友方", f"为全体友方恢复相当于{pct(m)}魔法攻击的生命，{extra}。")
    for name in SINGLE_HEAL:
        add(name, "单体治疗", H, 30, 1, "友方", "为一名友方恢复相当于180%魔法攻击的生命，并附加持续治疗。")
    for name in GROUP_GAIN:
        add(name, "群体增益", H, 40, 2, "友方", "为全体友方施加护盾，提高20%物理防御和魔法防御。")
    for name in GROUP_SUB:
        add(name, "群体减益", M, 40, 2, "敌方", "诅咒全体敌人，降低其20%物理防御和魔法防御。")
    return rows


SKILL_ROWS = skill_rows()
SKILL = {r[2]: r for r in SKILL_ROWS}
assert len(SKILL) == len(SKILL_ROWS), "skill names must be unique"

# ---------------------------------------------------------------------------------------------
# buffs (BuffData): Buff_ID|Buff_Icon|Buff_Name|Buff_Type|Buff_Time
# ---------------------------------------------------------------------------------------------
BUFF_ROWS = [
    [6001, "Buff_Regen", "持续治疗", 1, 3],
    [6002, "Buff_AttackUp", "增加攻击", 1, 3],
    [6003, "Buff_DefenseUp", "增加防御", 1, 3],
    [6004, "Buff_Bleed", "流血", 2, 3],
    [6005, "Buff_ArmorCrack", "碎甲", 2, 2],
    [6006, "Buff_Burn", "灼烧", 2, 2],
    [6007, "Buff_Cold", "寒冷", 2, 2],
    [6008, "Buff_Fear", "恐惧", 2, 2],
    [6009, "Buff_Stun", "眩晕", 2, 1],
]

# ---------------------------------------------------------------------------------------------
# heroes (StaffData) and shards (StaffChipData)
# Id|Icon|Name|MaxHp|Attack|MagicAttack|Defense|MagicDefense|Speed|Hit|HitDamage|NormalAttack|
# SkillList|Color_Prop|Camp|StaffChipsID
# ---------------------------------------------------------------------------------------------
ROLE = {
    # HP, Atk, MAtk, Def, MDef, Spd, Hit, HitDmg
    "战士": (420, 42, 10, 24, 16, 8, 80, 150),
    "坦克": (520, 34, 10, 32, 24, 6, 50, 150),
    "刺客": (300, 52, 10, 14, 12, 13, 180, 180),
    "射手": (320, 48, 12, 15, 14, 11, 150, 170),
    "法师": (280, 12, 55, 12, 22, 10, 30, 150),
    "治疗": (330, 14, 46, 16, 26, 9, 30, 150),
    "辅助": (360, 30, 38, 18, 20, 10, 60, 150),
}
QUALITY_BASE = {1: 0.8, 2: 0.9, 3: 1.0, 4: 1.15, 5: 1.35}

# (id, name, role, quality, normal attack, skills, camp)
HEROES = [
    (1, "苍穹剑圣", "战士", 5, "剑魔砍", ["剑刃之舞", "通心剑"], "天空"),
    (2, "焚天魔导", "法师", 5, "灵杖击", ["末日陨石", "大火球术"], "元素"),
    (3, "圣光大主教", "治疗", 5, "杖击", ["暗教群疗术", "圣光术"], "圣光"),
    (4, "暗夜刺客王", "刺客", 5, "影刺", ["血魔斩", "夺命爪刺"], "暗影"),
    (5, "雷霆战神", "战士", 5, "雷枪刺", ["雷鸟穿魂枪", "巨力神锤"], "天空"),
    (6, "精灵女王", "射手", 5, "弓击", ["猎魔追魂箭", "治愈灵瞳"], "自然"),
    (101, "烈焰法师", "法师", 4, "灵刺", ["火灵吐焰", "烈焰爆炸"], "元素"),
    (102, "寒冰术士", "法师", 4, "杖击", ["寒风袭", "石震冰川"], "元素"),
    (103, "狂战士", "战士", 4, "上勾拳", ["猛虎拳", "顺劈斩"], "荒野"),
    (104, "神射手", "射手", 4, "弓击", ["精准射击", "霹雳箭雨"], "自然"),
    (105, "圣殿骑士", "坦克", 4, "直矛刺", ["圣军刺", "守护祝福"], "圣光"),
    (106, "暗影术士", "法师", 4, "冥斩", ["恶灵吐息", "死灵暴雷术"], "暗影"),
    (107, "森林德鲁伊", "治疗", 4, "灵杖击", ["抚慰众生", "生命绽放"], "自然"),
    (108, "海盗船长", "射手", 4, "上划刺", ["海盗火弹", "死神炸弹"], "海洋"),
    (109, "机械工匠", "射手", 4, "上勾拳", ["激光炮", "连续火炮"], "王城"),
    (110, "龙血武士", "战士", 4, "大剑劈击", ["噬血冲撞", "巨刃重劈"], "荒野"),
    (111, "见习骑士", "坦克", 3, "直矛刺", ["降魔斩"], "王城"),
    (112, "游侠", "射手", 3, "弓击", ["贯穿箭", "疾影箭"], "自然"),
    (113, "火系学徒", "法师", 3, "灵刺", ["小火球术", "火焰榴弹"], "元素"),
    (114, "神官", "治疗", 3, "杖击", ["回春术", "大地庇护"], "圣光"),
    (115, "盗贼", "刺客", 3, "影刺", ["浸毒之刃"], "暗影"),
    (116, "武僧", "战士", 3, "硬气拳", ["浪花拳", "紫光拳"], "荒野"),
    (117, "巫医", "辅助", 3, "灵杖击", ["腐蚀之雾", "毒灵刺"], "荒野"),
    (118, "重装卫士", "坦克", 3, "背水一击", ["冰石拳"], "王城"),
    (119, "枪骑兵", "战士", 3, "直矛刺", ["螺旋刺"], "王城"),
    (120, "吟游诗人", "辅助", 3, "杖击", ["诡术魔法牌", "守护祝福"], "王城"),
    (121, "矮人铁匠", "战士", 3, "上勾拳", ["电锤击", "裂地电锤"], "荒野"),
    (201, "农夫", "战士", 1, "上勾拳", ["树桩击打"], "王城"),
    (202, "猎人", "射手", 1, "弓击", ["猎术箭"], "自然"),
    (203, "学徒法师", "法师", 1, "灵刺", ["魔法球"], "元素"),
    (204, "民兵", "坦克", 1, "直矛刺", ["重劈"], "王城"),
    (205, "铁匠学徒", "战士", 2, "上勾拳", ["重锤打击"], "王城"),
    (206, "修女", "治疗", 2, "杖击", ["圣光术"], "圣光"),
    (207, "弓箭手", "射手", 2, "弓击", ["魄胆箭"], "王城"),
    (208, "卫兵", "坦克", 2, "背水一击", ["重剑砍"], "王城"),
    (209, "流浪剑客", "刺客", 2, "剑魔砍", ["居合斩"], "荒野"),
    (210, "侍卫罗兰", "战士", 2, "大剑劈击", ["重劈", "圣军冲刺"], "王城"),
]
POOLS = {"A": [1, 2, 3, 4, 5, 6], "B": list(range(101, 111)), "C": list(range(111, 122)), "D": list(range(201, 211))}


def shard_id(hero_id):
    if hero_id <= 6:
        return 8000 + hero_id
    return 8000 + hero_id  # 101 -> 8101, 201 -> 8201


def hero_rows():
    rows = []
    for hid, name, role, q, normal, skills, camp in HEROES:
        b = ROLE[role]
        f = QUALITY_BASE[q]
        vals = [int(round(v * f)) for v in b[:6]] + [b[6], b[7]]
        rows.append([hid, f"Staff_{hid:03d}", name] + vals + [normal, "-".join(skills), q, camp, shard_id(hid)])
    return rows


def shard_rows():
    rows = []
    for hid, name, role, q, normal, skills, camp in HEROES:
        rows.append([shard_id(hid), f"Chip_{hid:03d}", f"{name}碎片", hid, q,
                     f"{name}的英雄碎片，招募到重复的英雄会化为碎片，集齐后可以为{name}升星。"])
    return rows


HERO_ROWS = hero_rows()

# ---------------------------------------------------------------------------------------------
# enemy units (EnemyStaffData): same layout as heroes; colour column 0, shard column 0
# ---------------------------------------------------------------------------------------------
STD = (60, 40, 40, 12, 10, 7)  # HP, Atk, MAtk, Def, MDef, Spd of a standard enemy (power 1.0)
EROLE = {
    "兽": (1.3, 1.1, 0.4, 1.2, 0.9, 0.9),
    "敏": (0.8, 1.0, 0.4, 0.8, 0.8, 1.5),
    "法": (0.8, 0.4, 1.2, 0.7, 1.4, 1.0),
    "甲": (1.7, 0.8, 0.4, 1.6, 1.4, 0.7),
}
# (id, name, role, power, normal attack, skills or [], camp)
ENEMIES = [
    # world map, tier 1 (stages 1-4)
    (1001, "绿史莱姆", "兽", 0.5, "硬气拳", [], "野外"),
    (1002, "野狼", "敏", 0.55, "劈爪", [], "野外"),
    (1003, "毒蘑菇怪", "法", 0.6, "灵刺", ["剧毒咬击"], "野外"),
    (1004, "哥布林", "敏", 0.65, "上划刺", [], "哥布林"),
    (1005, "哥布林萨满", "法", 0.7, "杖击", ["小火球术"], "哥布林"),
    (1006, "狼王", "兽", 0.8, "无情撕咬", ["沉痛爪刺"], "野外"),
    # tier 2 (stages 5-8)
    (1007, "骷髅兵", "兽", 0.9, "骷髅斩击", [], "亡灵"),
    (1008, "骷髅弓手", "敏", 0.9, "弓击", ["骷髅弹"], "亡灵"),
    (1009, "沼泽蜥蜴", "兽", 0.95, "劈爪", ["毒斩"], "野外"),
    (1010, "树精", "甲", 1.0, "树桩击打", ["树灵协助"], "自然"),
    (1011, "山贼", "敏", 1.0, "致命突刺", ["贼王之砍"], "山贼"),
    (1012, "山贼头目", "兽", 1.1, "重劈", ["双刃斩刺"], "山贼"),
    # tier 3 (stages 9-12)
    (1013, "亡灵法师", "法", 0.85, "冥斩", ["亡灵摄魂箭"], "亡灵"),
    (1014, "石像鬼", "甲", 1.2, "诅咒石拳", [], "魔物"),
    (1015, "火焰蜥蜴", "法", 1.2, "火焰刺", ["热火弹"], "元素"),
    (1016, "冰霜巨狼", "敏", 1.22, "极寒爪击", ["寒风袭"], "野外"),
    # From stage 13 on the powers are fitted with `skycity simulate`, not ranked by tier: past lord
    # level 11 a party gains only slowly on the map, so stages 13-20 sit close (docs/economy.md).
    (1017, "沙漠蝎子", "兽", 0.81, "剧毒咬击", ["浸毒之刃"], "野外"),
    (1018, "海妖", "法", 0.79, "浪花拳", ["深海喷涌"], "海洋"),
    # tier 4 (stages 13-16)
    (1019, "雷鸟", "敏", 1.03, "电锤击", ["闪电箭"], "元素"),
    (1020, "暗影刺客", "敏", 1.08, "影刺", ["暗影拳"], "暗影"),
    (1021, "岩石巨人", "甲", 0.755, "冰石拳", ["巨力神锤"], "魔物"),
    (1022, "堕落骑士", "兽", 1.11, "腐化剑", ["重剑怨气"], "暗影"),
    (1023, "魔化树人", "甲", 0.78, "自然重击", ["森林之力"], "自然"),
    (1024, "女妖", "法", 1.13, "魔幻之刺", ["紫电击"], "亡灵"),
    # tier 5 (stages 17-20)
    (1025, "幼龙", "兽", 1.06, "猩红之爪", ["火灵吐焰"], "龙族"),
    (1026, "恶魔卫士", "兽", 0.84, "魔统劈", ["魔神之跃"], "恶魔"),
    (1027, "黑暗主教", "法", 0.84, "教主击打", ["暗教群疗术"], "暗影"),
    (1028, "骨龙", "法", 1.23, "冥斩", ["恶灵吐息"], "龙族"),
    (1029, "堕落天使", "法", 0.89, "圣珠击", ["神之裁决"], "恶魔"),
    (1030, "深渊魔王", "兽", 0.63, "弑神斩", ["死灵暴雷术"], "恶魔"),
    # mine cave
    (1101, "矿洞蝙蝠", "敏", 0.5, "劈爪", [], "矿洞"),
    (1102, "岩石傀儡", "甲", 0.55, "冰石拳", [], "矿洞"),
    (1103, "矿工僵尸", "兽", 0.6, "重锤打击", [], "矿洞"),
    (1104, "水晶蜘蛛", "敏", 0.6, "剧毒咬击", ["毒灵刺"], "矿洞"),
    (1105, "地穴蠕虫", "兽", 0.65, "无情撕咬", [], "矿洞"),
    (1106, "熔岩元素", "法", 0.65, "火焰刺", ["烈火重炮"], "矿洞"),
    (1107, "宝石守卫", "甲", 0.7, "巨刃砍", ["裂地电锤"], "矿洞"),
    (1108, "暗影矿灵", "法", 0.7, "灵刺", ["灭世闪电球"], "矿洞"),
    (1109, "钻地鼠王", "兽", 0.75, "沉痛爪刺", ["山崩地裂"], "矿洞"),
    (1110, "矿洞魔像", "甲", 0.8, "重锤打击", ["咒术锤打"], "矿洞"),
    # zones
    (1201, "地牢狱卒", "兽", 1.2, "重锤打击", [], "地牢"),
    (1202, "刑罚者", "敏", 1.2, "致命突刺", ["战术上刺"], "地牢"),
    (1203, "地牢巫师", "法", 1.2, "冥斩", ["秘法弹"], "地牢"),
    (1204, "典狱长", "甲", 1.0, "重剑砍", ["降魔斩"], "地牢"),
    (1211, "火焰小鬼", "敏", 1.0, "火焰刺", ["海盗火弹"], "熔炉"),
    (1212, "熔岩巨兽", "甲", 1.0, "冰石拳", ["烈火重炮"], "熔炉"),
    (1213, "炎术师", "法", 1.0, "灵刺", ["大火球术"], "熔炉"),
    (1214, "炎魔领主", "兽", 0.9, "弑神斩", ["炙热重刺"], "熔炉"),
    (1221, "冰霜骷髅", "兽", 0.8, "骷髅斩击", ["冰石拳"], "冰封"),
    (1222, "寒冰巫妖", "法", 0.8, "灵杖击", ["石震冰川"], "冰封"),
    (1223, "雪原游魂", "敏", 0.8, "极寒爪击", ["寒风袭"], "冰封"),
    (1224, "冰龙", "兽", 0.7, "猩红之爪", ["魔龙降世"], "冰封"),
    (1231, "龙人战士", "兽", 0.55, "大剑劈击", ["星火跳斩"], "龙巢"),
    (1232, "龙人祭司", "法", 0.55, "圣杖劈", ["抚慰众生"], "龙巢"),
    (1233, "龙人射手", "敏", 0.55, "弓击", ["猎魔多重箭"], "龙巢"),
    (1234, "远古巨龙", "兽", 0.55, "猩红之爪", ["焰火之雨"], "龙巢"),
    (1241, "神殿守卫", "甲", 0.45, "圣军刺", ["五芒星剑阵"], "神殿"),
    (1242, "天使长", "法", 0.45, "圣珠击", ["核聚极光"], "神殿"),
    (1243, "审判者", "敏", 0.45, "电鸣劈斩", ["紫刃旋风"], "神殿"),
    (1244, "堕落神王", "兽", 0.5, "通心剑", ["虹吸漩涡"], "神殿"),
    # wanted-list targets (55001-55010) and their escorts
    (1301, "血牙狼王", "兽", 0.55, "无情撕咬", ["獠牙之刺"], "通缉"),
    (1302, "哥布林大王", "兽", 0.55, "重锤打击", ["牛仔炮弹"], "通缉"),
    (1303, "骷髅将军", "甲", 0.6, "骷髅斩击", ["深渊剑气"], "通缉"),
    (1304, "沼泽巨鳄", "兽", 0.6, "剧毒咬击", ["噬血冲撞"], "通缉"),
    (1305, "石心巨人", "甲", 0.65, "冰石拳", ["直破苍穹"], "通缉"),
    (1306, "冰霜女巫", "法", 0.65, "杖击", ["寒风袭"], "通缉"),
    (1307, "沙暴蝎王", "兽", 0.7, "毒斩", ["浸毒之刃"], "通缉"),
    (1308, "深海巨妖", "法", 0.7, "浪花拳", ["灵魂喷涌"], "通缉"),
    (1309, "雷霆狮鹫", "敏", 0.75, "电锤击", ["雷鸟穿魂枪"], "通缉"),
    (1310, "黑暗骑士", "兽", 0.8, "腐化剑", ["暗影锤击"], "通缉"),
    (1399, "赏金杂兵", "敏", 0.4, "上划刺", [], "通缉"),
]
ENEMY = {e[0]: e for e in ENEMIES}


# On top of the fitted powers, each world-map stage from 13 on is WORLD_STEP times harder than
# the one before: gear, stars and points let a party outgrow the lord, and the map should take
# most of the way to 60 to climb.
WORLD_STEP = 1.04


def world_step(eid):
    first = min((n + 1 for n, (_e, _b, _d, slots, _r) in enumerate(WORLD) if any(s[1] == eid for s in slots)),
                default=0)
    return WORLD_STEP ** (first - 12) if first > 12 else 1.0


def enemy_rows():
    rows = []
    for eid, name, role, k, normal, skills, camp in ENEMIES:
        mul = EROLE[role]
        k *= world_step(eid)
        vals = [max(1, int(round(STD[i] * mul[i] * k))) for i in range(6)]
        rows.append([eid, f"Monster_{eid}", name] + vals + [0, 200, normal, "-".join(skills) if skills else "无",
                                                           0, camp, 0])
    return rows


# ---------------------------------------------------------------------------------------------
# equipment (EquipData): Id|Icon|Name|Type|Hp|Attack|MagicAttack|Defense|MagicDefense|Speed|Hit|
#                        HitDamage|Grade|SuitName
# Slot id blocks: weapon 3000, pants 3200, gloves 3300, helmet 3400, shoes 3500, clothes 3600.
# Inside a block, tier t (forging level 10 t) starts at base + 1 + 14 t.
# ---------------------------------------------------------------------------------------------
SLOTS = [
    # (forging slot number, block base, Type, nouns for the three normal pieces)
    (1, 3000, "武器", ["剑", "法杖", "弓"]),
    (2, 3200, "裤子", ["护腿", "布裤", "皮裤"]),
    (3, 3300, "手套", ["拳套", "手套", "护腕"]),
    (4, 3400, "头盔", ["头盔", "法冠", "兜帽"]),
    (5, 3500, "鞋子", ["战靴", "布鞋", "皮靴"]),
    (6, 3600, "衣服", ["铠甲", "法袍", "皮甲"]),
]
TIER_NAME = ["新手", "青铜", "精钢", "黄金", "秘银", "精金", "神铁"]
TIER_GRADES = [[1, 3, 5], [10, 12, 15], [20, 22, 25], [30, 32, 35], [40, 42, 45], [50, 52, 55], [60, 60, 60]]
TIER_PREFIX2 = {6: ["天空", "苍穹", "星辰"]}  # three different names at tier 60
SUITS = [
    # (suit id, name, tier, grade, three-piece text, five-piece text)
    (1, "幽暗", 1, 15, "速度+50，暴击+50", "暴击提高20%，速度+100"),
    (2, "死灵", 1, 15, "魔法攻击+50", "魔法攻击提高20%；攻击时吸取伤害10%的生命"),
    (3, "远征军", 2, 25, "魔法防御提高10%，物理攻击+30", "战斗中每回合物理攻击和魔法防御持续成长"),
    (4, "烈焰", 2, 25, "魔法攻击+100", "魔法攻击+300；攻击使敌人灼烧"),
    (5, "无畏", 3, 35, "物理攻击+80", "生命低于20%时，攻击伤害提高80%"),
    (6, "暗黑", 3, 35, "物理攻击+50", "物理攻击提高20%"),
    (7, "神圣", 4, 45, "生命上限提高10%，物理攻击+30", "物理攻击提高10%；每场战斗可复活一次，恢复20%生命"),
    (8, "众神", 5, 55, "物理防御+50", "物理防御和魔法防御提高20%"),
    (9, "贤者", 5, 55, "魔法攻击+50", "魔法攻击提高50%"),
    (10, "教主", 6, 60, "魔法攻击+30", "魔法攻击+50；受到的治疗效果提高50%"),
]
SUIT_NOUN = {"裤子": "护腿", "手套": "手套", "头盔": "头盔", "鞋子": "战靴", "衣服": "战甲"}


def slot_values(slot_type, kind, g, boost=1.0):
    """Base values of a piece of grade g; kind = 0,1,2 selects the variant of the slot."""
    hp = atk = matk = de = mde = spd = hit = hd = 0
    if slot_type == "武器":
        if kind == 0:
            atk = 15 + 13 * g
            hit = 5 + g
        elif kind == 1:
            matk = 15 + 13 * g
        else:
            atk = int((15 + 13 * g) * 0.85)
            hit = 20 + 3 * g
            hd = 5 + g // 2
    elif slot_type == "衣服":
        hp = 60 + 45 * g
        if kind == 1:
            de, mde = 3 + 3 * g, 6 + 5 * g
        elif kind == 2:
            de, mde, spd = 4 + 4 * g, 4 + 3 * g, 1 + g // 5
        else:
            de, mde = 6 + 5 * g, 3 + 3 * g
    elif slot_type == "裤子":
        hp = 40 + 30 * g
        de, mde = 4 + 3 * g, 4 + 3 * g
        if kind == 2:
            spd = 1 + g // 6
    elif slot_type == "头盔":
        hp = 30 + 25 * g
        if kind == 1:
            mde, de, matk = 5 + 4 * g, 2 + 2 * g, 2 + g
        else:
            mde, de = 5 + 4 * g, 3 + 2 * g
    elif slot_type == "手套":
        if kind == 0:
            atk, hit = 4 + 4 * g, 5 + g
        elif kind == 1:
            matk, hit = 4 + 4 * g, 5 + g
        else:
            atk, matk, hit, hd = 3 + 3 * g, 3 + 3 * g, 10 + 2 * g, 3 + g // 3
    elif slot_type == "鞋子":
        hp = 20 + 15 * g
        spd = 2 + int(g * 0.8)
        de = 2 + 2 * g
        if kind == 2:
            spd += 2
    vals = [hp, atk, matk, de, mde, spd, hit, hd]
    return [int(v * boost) for v in vals]


STARTER_NAMES = {"武器": "新手短剑", "裤子": "新手布裤", "手套": "新手手套", "头盔": "新手布帽", "鞋子": "新手布鞋",
                 "衣服": "新手布衣"}


def equip_rows():
    rows = []
    ranges = {}  # (tier, slot number) -> (min id, max id)
    for slot_no, base, stype, nouns in SLOTS:
        for t in range(7):
            first = base + 1 + 14 * t
            ids = []
            for j in range(3):
                eid = first + j
                g = TIER_GRADES[t][j]
                if t == 0 and j == 0:
                    name = STARTER_NAMES[stype]
                elif t == 6:
                    name = TIER_PREFIX2[6][j] + nouns[j]
                else:
                    name = TIER_NAME[t] + nouns[j]
                vals = slot_values(stype, j, g)
                rows.append([eid, f"Equip_{eid}", name, stype] + vals + [g, "无"])
                ids.append(eid)
            if stype != "武器":
                for k, (sid, sname, st, sg, _a, _b) in enumerate([s for s in SUITS if s[2] == t]):
                    eid = first + 3 + k
                    vals = slot_values(stype, 0, sg, 1.1)
                    rows.append([eid, f"Equip_{eid}", sname + SUIT_NOUN[stype], stype] + vals + [sg, sname])
                    ids.append(eid)
            ranges[(t, slot_no)] = (min(ids), max(ids))
    rows.sort(key=lambda r: r[0])
    return rows, ranges


EQUIP_ROWS, FORGE_RANGES = equip_rows()
EQUIP = {r[0]: r for r in EQUIP_ROWS}

# ---------------------------------------------------------------------------------------------
# entries, levels, suits, practice, forging, strengthening
# ---------------------------------------------------------------------------------------------
ENTRY_ROWS = [
    [6501, "力量", 1, 59, 3, 0], [6502, "智力", 1, 59, 3, 0], [6503, "体魄", 1, 59, 3, 0],
    [6504, "耐力", 1, 59, 3, 0], [6505, "敏捷", 1, 59, 3, 0], [6506, "生命上限", 1, 59, 2, 0],
    [6507, "物理攻击", 1, 59, 2, 0], [6508, "魔法攻击", 1, 59, 2, 0], [6509, "物理防御", 1, 59, 2, 0],
    [6510, "魔法防御", 3, 177, 4, 3], [6511, "速度", 1, 59, 4, 0],
]


# A level needs at least LEVEL_FLOOR × n, so the first ten levels take a few wins each, and the
# curve rises by LEVEL_LATE × n / 60 towards 60: heroes only gain experience by winning, so the
# more wins a lord level takes, the closer the heroes keep to the lord.
LEVEL_FLOOR, LEVEL_LATE = 45, 0.3


def player_level_exp(n):
    """Experience needed at player level n to rise to n + 1 (level 0 needs 60, set by the game)."""
    v = (3 + n / 6.0) * n * (3 + 0.3 * n) * (1 + LEVEL_LATE * n / 60.0)
    return max(15, LEVEL_FLOOR * n, r10(v))


LEVEL_ROWS = [[230000 + n, player_level_exp(n)] for n in range(1, 62)]

SUIT_ROWS = [[sid, name, f"三件套：{a}", f"五件套：{b}"] for sid, name, _t, _g, a, b in SUITS]

# (name, stat word, gain per level, title); every discipline: first level 100 exp, PRACTICE_STEP
# gold per step of 10 exp. Cheap enough that spare gold keeps buying levels up to lord 60: the
# gains are flat, so they are what lets a party gain on enemies that grow with the lord.
PRACTICE = [
    ("物攻强化", "物理攻击", 60, "力拔山河"),
    ("魔攻强化", "魔法攻击", 60, "奥术通明"),
    ("物防强化", "物理防御", 30, "铜墙铁壁"),
    ("魔防强化", "魔法防御", 30, "心如止水"),
    ("生命强化", "生命上限", 300, "生生不息"),
]
PRACTICE_STEP = 100
PRACTICE_ROWS = [[n, n, name, gain, 100, PRACTICE_STEP, title, f"每级使所有英雄的{word}+{gain}，最高25级。"]
                 for n, (name, word, gain, title) in enumerate(PRACTICE, 1)]

# forging materials per tier (forging level 0..60)
FORGE_COST = [
    [(2035, 3)],
    [(2035, 6), (2054, 5)],
    [(2036, 6), (2054, 8), (2060, 2)],
    [(2037, 6), (2054, 10), (2060, 4)],
    [(2016, 5), (2054, 15), (2060, 6)],
    [(2017, 5), (2054, 20), (2060, 8)],
    [(2061, 3), (2018, 3), (2054, 25), (2060, 10)],
]


def forging_rows():
    rows = []
    for t in range(7):
        for slot_no, _b, _s, _n in SLOTS:
            lo, hi = FORGE_RANGES[(t, slot_no)]
            cost = list(FORGE_COST[t])
            if slot_no == 1:
                # weapons take a little more ore
                cost = [(i, c + (2 if i in (2035, 2036, 2037, 2016, 2017) else 0)) for i, c in cost]
            rows.append([10 * t + slot_no, lo, hi, idmap(cost)])
    return rows


def strengthen_cost(level):
    if level <= 4:
        return [(2045, 2 + level)]
    if level <= 9:
        return [(2045, 5), (2046, level - 4), (2060, 1)]
    if level <= 14:
        return [(2046, 5), (2047, level - 9), (2060, 2)]
    return [(2047, 5 + min(level - 14, 20)), (2060, 3), (2050, 1)]


STRENGTHEN_ROWS = [[100001 + n, n, idmap(strengthen_cost(n))] for n in range(0, 100)]

# ---------------------------------------------------------------------------------------------
# buildings (BuildData: Id|Bulid_Type|Bulid_UIType|Resname|Name|Price) and their production
# (BuildPrefabData: id|kind|name|icon|food id*stock|products|ProduceTime|DefendPrice)
# Farms 10001-10099 (the build event counts only these), pastures 10101-, inns 10201-.
# ---------------------------------------------------------------------------------------------
# (id, type, icon, name, price, food, stock, per-minute use, minutes, products)
FARMS = [
    (10001, "Build_WheatField", "小麦田", 500, 2019, 1, 1, 5, [(2001, 6)]),
    (10002, "Build_CornField", "玉米地", 1000, 2019, 1, 1, 6, [(2002, 8)]),
    (10003, "Build_PaddyField", "稻田", 1500, 2019, 1, 1, 8, [(2003, 10)]),
    (10004, "Build_VegetableGarden", "菜园", 3000, 2019, 1, 1, 10, [(2006, 5), (2008, 5), (2009, 5)]),
    (10005, "Build_Orchard", "果园", 8000, 2020, 1, 1, 15, [(2010, 5), (2011, 5), (2012, 5)]),
    (10006, "Build_CashCrop", "经济作物园", 12000, 2020, 1, 1, 15, [(2004, 6), (2007, 6)]),
    (10007, "Build_TeaGarden", "茶园", 20000, 2021, 1, 1, 20, [(2013, 4), (2014, 4)]),
    (10008, "Build_HerbGarden", "药圃", 30000, 2021, 1, 1, 30, [(2041, 10), (2044, 4), (2015, 1)]),
]
PASTURES = [
    (10101, "Build_ChickenFarm", "养鸡场", 800, 2029, 1, 1, 5, [(2022, 8)]),
    (10102, "Build_DairyFarm", "奶牛场", 2000, 2029, 1, 1, 8, [(2023, 8)]),
    (10103, "Build_PigFarm", "养猪场", 3000, 2029, 1, 1, 10, [(2025, 8)]),
    (10104, "Build_SheepFarm", "牧羊场", 6000, 2030, 1, 1, 12, [(2024, 5), (2027, 5)]),
    (10105, "Build_CattleFarm", "肉牛场", 10000, 2030, 1, 1, 15, [(2026, 6), (2039, 2)]),
    (10106, "Build_DeerPark", "鹿苑", 30000, 2030, 2, 2, 30, [(2028, 2), (2039, 3)]),
]
INNS = [
    # (id, icon, name, price, minutes, diamonds per minute, upgrade materials)
    (10201, "Build_Tent", "迷你帐篷", 2000, 5, 1, [(2301, 10)]),
    (10202, "Build_Homestay", "风情民宿", 8000, 8, 1, [(2301, 10), (2302, 10)]),
    (10203, "Build_Hotel", "休闲旅馆", 20000, 10, 1, [(2302, 15), (2303, 10)]),
    (10204, "Build_Courtyard", "中华院子", 50000, 12, 1, [(2302, 20), (2305, 10), (2304, 5)]),
    (10205, "Build_Villa", "顶级别墅", 100000, 15, 1, [(2304, 15), (2303, 15), (2306, 10)]),
]


def build_rows():
    b, p = [], []
    for bid, icon, name, price, food, stock, use, minutes, prods in FARMS:
        b.append([bid, 1, 1, icon, name, price])
        p.append([bid, 1, name, icon, f"{food}*{stock}", idmap(prods), minutes, use])
    for bid, icon, name, price, food, stock, use, minutes, prods in PASTURES:
        b.append([bid, 2, 2, icon, name, price])
        p.append([bid, 1, name, icon, f"{food}*{stock}", idmap(prods), minutes, use])
    for bid, icon, name, price, minutes, dpm, mats in INNS:
        b.append([bid, 3, 3, icon, name, price])
        p.append([bid, 2, name, icon, f"{mats[0][0]}*0", idmap(mats), minutes, dpm])
    return b, p


BUILD_ROWS, BUILDPREFAB_ROWS = build_rows()

# ---------------------------------------------------------------------------------------------
# rewards (RewardData): RewardID|RewardIcon|RewardName|RewardType
# type 1 item, 2 currency or experience, 3 gem, 4 equipment, 5 treasure map
# ---------------------------------------------------------------------------------------------


def reward_rows():
    rows = []
    for r in ITEM_ROWS:
        rows.append([r[0], r[1], r[2], 2 if r[0] >= 2900 else 1])
    for r in EQUIP_ROWS:
        rows.append([r[0], r[1], r[2], 4])
    for r in GEM_ROWS:
        rows.append([r[0], r[1], r[2], 3])
    rows.append([7001, "TreasureMap", "藏宝图", 5])
    rows.sort(key=lambda r: r[0])
    return rows


# ---------------------------------------------------------------------------------------------
# stages: world map 40001-40020, mine cave 45001-45100, zone monsters 46101-, wanted 47001-
# StageID|StageName|StageScence|type*id*x*y-...|id*count*odds-...
# Enemy grid: column 0 front, 1 back; rows 0-2.
# ---------------------------------------------------------------------------------------------
C, E, B = "Clear", "Elite", "Boss"


def lineup(slots):
    seen = set()
    out = []
    for rank, eid, x, y in slots:
        assert eid in ENEMY, eid
        assert 0 <= x <= 1 and 0 <= y <= 2, (x, y)
        assert (x, y) not in seen, slots
        seen.add((x, y))
        out.append(f"{rank}*{eid}*{x}*{y}")
    return "-".join(out)


def rewards(lst):
    return "-".join(f"{i}*{c}*{o}" for i, c, o in lst)


# (entry name, backdrop, description, line-up, rewards [(id, count, odds)])
WORLD = [
    ("风铃草原", "Grassland", "王城脚下的草原，几只史莱姆正在啃食庄稼。新领主的第一战就从这里开始。",
     [(C, 1001, 0, 1), (C, 1001, 1, 0)], [(2901, 10, 100), (2903, 3, 100), (2051, 2, 100)]),
    ("野狼坡", "Grassland", "山坡上的野狼常常袭击过路的商队。",
     [(C, 1002, 0, 0), (C, 1002, 0, 2), (C, 1001, 1, 1)], [(2901, 12, 100), (2903, 3, 100), (2051, 3, 100), (2035, 1, 100)]),
    ("迷雾林地", "Forest", "林间雾气弥漫，毒蘑菇怪躲在暗处放出毒孢子。",
     [(C, 1003, 0, 1), (C, 1002, 0, 0), (C, 1003, 1, 2)], [(2901, 14, 100), (2903, 4, 100), (2041, 3, 100), (2035, 2, 100)]),
    ("蘑菇谷", "Forest", "谷中长满了会走路的蘑菇，还有一头凶猛的狼王。",
     [(C, 1003, 0, 0), (C, 1002, 0, 2), (E, 1006, 0, 1), (C, 1003, 1, 1)],
     [(2901, 16, 100), (2903, 4, 100), (2051, 3, 100), (2052, 1, 100), (2035, 2, 100)]),
    ("断桥渡口", "Swamp", "渡口的木桥被哥布林拆了一半，过河的人都得交买路钱。",
     [(C, 1004, 0, 0), (C, 1004, 0, 2), (C, 1005, 1, 1)], [(2901, 18, 100), (2903, 5, 100), (2031, 3, 100), (2035, 2, 100)]),
    ("哥布林营地", "Swamp", "哥布林在这里扎营，萨满整夜跳着古怪的舞蹈。",
     [(C, 1004, 0, 0), (C, 1004, 0, 1), (C, 1004, 0, 2), (E, 1005, 1, 1)],
     [(2901, 20, 100), (2903, 5, 100), (2052, 2, 100), (2054, 2, 100), (2041, 2, 100)]),
    ("荒石丘陵", "Highland", "乱石之间游荡着复活的骷髅兵。",
     [(C, 1007, 0, 0), (C, 1007, 0, 2), (C, 1008, 1, 1)], [(2901, 22, 100), (2903, 6, 100), (2051, 4, 100), (2032, 3, 100)]),
    ("古树遗迹", "Forest", "古老的树精守护着遗迹，不许任何人靠近。",
     [(C, 1010, 0, 1), (C, 1009, 0, 0), (C, 1009, 0, 2), (C, 1008, 1, 1)],
     [(2901, 24, 100), (2903, 6, 100), (2031, 4, 100), (2042, 1, 100), (2036, 2, 100)]),
    ("沼泽泥潭", "Swamp", "泥潭里的蜥蜴和山贼勾结，专门打劫迷路的旅人。",
     [(C, 1009, 0, 0), (C, 1011, 0, 1), (C, 1011, 0, 2), (E, 1012, 1, 1)],
     [(2901, 26, 100), (2903, 7, 100), (2033, 4, 100), (2054, 3, 100), (2036, 2, 100)]),
    ("骷髅墓地", "Cemetery", "亡灵法师在墓地里唤醒了成群的骷髅。",
     [(C, 1007, 0, 0), (C, 1007, 0, 2), (C, 1008, 1, 0), (B, 1013, 1, 1)],
     [(2901, 30, 100), (2903, 8, 100), (2059, 1, 100), (2051, 5, 100), (2036, 3, 100)]),
    ("火山口", "Volcano", "滚烫的岩浆边，火焰蜥蜴和石像鬼在争夺地盘。",
     [(C, 1015, 0, 0), (C, 1014, 0, 1), (C, 1015, 1, 2)], [(2901, 32, 100), (2903, 8, 100), (2044, 3, 100), (2038, 4, 100)]),
    ("冰霜峡谷", "Snowfield", "冰霜巨狼在峡谷里成群结队地狩猎。",
     [(C, 1016, 0, 0), (C, 1016, 0, 2), (E, 1016, 0, 1), (C, 1015, 1, 1)],
     [(2901, 34, 100), (2903, 9, 100), (2034, 3, 100), (2037, 2, 100), (2052, 3, 100)]),
    ("沙暴荒漠", "Desert", "沙暴里藏着剧毒的蝎子，一不小心就会中毒。",
     [(C, 1017, 0, 0), (C, 1017, 0, 2), (E, 1017, 0, 1), (C, 1017, 1, 1)],
     [(2901, 36, 100), (2903, 9, 100), (2034, 4, 100), (2037, 2, 100), (2043, 1, 100)]),
    ("海妖礁石", "Sea", "礁石上的海妖用歌声引诱水手，再把他们拖进海里。",
     [(C, 1018, 0, 1), (C, 1018, 1, 0), (C, 1018, 1, 2), (E, 1018, 0, 0)],
     [(2901, 38, 100), (2903, 10, 100), (2005, 1, 100), (2043, 1, 100), (2037, 3, 100)]),
    ("雷鸣高地", "Highland", "高地上雷声不断，雷鸟在云层间穿梭。",
     [(C, 1019, 0, 0), (C, 1019, 0, 2), (E, 1019, 0, 1), (C, 1019, 1, 1)],
     [(2901, 40, 100), (2903, 10, 100), (2043, 2, 100), (2037, 3, 100), (2060, 1, 100)]),
    ("暗影密林", "Forest", "暗影刺客和堕落骑士潜伏在不见天日的密林深处。",
     [(C, 1020, 0, 0), (C, 1020, 0, 2), (E, 1022, 0, 1), (C, 1024, 1, 0), (C, 1024, 1, 2)],
     [(2901, 44, 100), (2903, 11, 100), (2059, 2, 100), (2016, 1, 100), (2054, 4, 100)]),
    ("巨人之脊", "Highland", "岩石巨人和魔化树人盘踞在山脊上，一步就是一阵地震。",
     [(C, 1023, 0, 0), (E, 1021, 0, 1), (C, 1023, 0, 2), (C, 1023, 1, 1)],
     [(2901, 48, 100), (2903, 12, 100), (2016, 1, 100), (2032, 6, 100), (2055, 1, 100)]),
    ("龙骨荒原", "Abyss", "遍地龙骨的荒原，骨龙在这里游荡，幼龙在骨堆里筑巢。",
     [(C, 1025, 0, 0), (C, 1025, 0, 2), (E, 1028, 1, 1), (C, 1025, 0, 1)],
     [(2901, 52, 100), (2903, 13, 100), (2016, 2, 100), (2053, 1, 100), (2060, 2, 100)]),
    ("堕落神殿", "Abyss", "曾经供奉众神的神殿，如今被黑暗主教和恶魔占据。",
     [(C, 1026, 0, 0), (C, 1026, 0, 2), (E, 1027, 1, 1), (E, 1029, 0, 1)],
     [(2901, 56, 100), (2903, 14, 100), (2017, 1, 100), (2056, 1, 100), (2060, 2, 100)]),
    ("天空之门", "Abyss", "通往天空之城遗迹的大门，深渊魔王亲自把守。只有最强的队伍才能通过。",
     [(C, 1026, 0, 0), (C, 1029, 0, 2), (E, 1027, 1, 0), (B, 1030, 0, 1), (C, 1028, 1, 2)],
     [(2901, 60, 100), (2903, 15, 100), (2017, 2, 100), (2061, 1, 100), (2057, 1, 100)]),
]

CAVE_THEMES = ["废弃矿道", "水晶洞窟", "熔岩矿脉", "地下暗河", "宝石矿坑", "蝙蝠巢穴", "古老坑道", "幽光石窟",
               "深层矿井", "魔像工坊"]
CAVE_ENEMIES = [1101, 1102, 1103, 1104, 1105, 1106, 1107, 1108, 1109, 1110]
CAVE_SLOTS = [(0, 0), (0, 1), (0, 2), (1, 0), (1, 1), (1, 2)]


CAVE_DIAMONDS = 12  # a layer won, whatever its depth: climbing the cave keeps the draws coming


def cave_stage(k):
    """k = 0..99 -> stage 45001 + k; each theme keeps to its own pair of enemy kinds."""
    theme = k % 10
    a = CAVE_ENEMIES[theme]
    b = CAVE_ENEMIES[(theme + 3) % 10]
    n = 3 + (k // 10) % 3  # 3, 4 or 5 enemies
    slots = []
    for s in range(n):
        x, y = CAVE_SLOTS[[1, 0, 2, 4, 3, 5][s]]
        eid = a if s % 2 == 0 else b
        rank = C
        # no bosses down here: the layer already multiplies the enemies, and a boss (x3) drawn
        # at random on a deep layer would be a wall rather than a climb
        if s == 0 and k % 5 == 4:
            rank = E
        slots.append((rank, eid, x, y))
    ore = [2035, 2036, 2037, 2038, 2032, 2034, 2035, 2036, 2037, 2016][theme]
    rew = [(2901, 8 + k // 10, 100), (2903, 3 + k // 25, 100), (2902, CAVE_DIAMONDS, 100), (ore, 2, 100)]
    if theme in (1, 4):
        rew.append((2043, 1, 100))
    if theme == 9:
        rew.append((2060, 1, 100))
    if k % 10 == 9:
        rew.append((2045, 2, 100))
    return [45001 + k, f"矿洞·{CAVE_THEMES[theme]}{k // 10 + 1}", "MineCave", lineup(slots), rewards(rew)]


# zones: (zone id, icon, backdrop, name, stars, level, strategy, steps [(step, [(monster slots)],
#         monster icon)], shown rewards, stage rewards for normal steps and the last step)
ZONES = [
    (50001, "Zone_Dungeon", "Zone_Dungeon", "幽暗地牢", 1, 30,
     "地牢狱卒皮糙肉厚，先集中火力打掉后排的地牢巫师，典狱长会降低防御，记得带上治疗。",
     [[(C, 1201, 0, 0), (C, 1201, 0, 2), (C, 1203, 1, 1)],
      [(C, 1202, 0, 0), (C, 1202, 0, 2), (E, 1201, 0, 1)],
      [(C, 1202, 0, 0), (B, 1204, 0, 1), (C, 1203, 1, 1)]],
     [2902, 2901, 2903, 2016, 2048],
     [(2901, 20, 99), (2903, 10, 99), (2902, 1, 60), (2016, 1, 40), (2048, 1, 20)]),
    (50002, "Zone_Furnace", "Zone_Furnace", "烈焰熔炉", 2, 40,
     "熔炉里到处是灼烧效果，多准备些治疗药水；炎魔领主的重刺很痛，让坦克站在前排。",
     [[(C, 1211, 0, 0), (C, 1211, 0, 2), (C, 1213, 1, 1)],
      [(C, 1212, 0, 1), (C, 1211, 1, 0), (C, 1211, 1, 2)],
      [(E, 1212, 0, 1), (C, 1213, 1, 0), (C, 1213, 1, 2)],
      [(C, 1211, 0, 0), (B, 1214, 0, 1), (C, 1213, 1, 1)]],
     [2902, 2901, 2903, 2017, 2049],
     [(2901, 24, 99), (2903, 12, 99), (2902, 1, 70), (2017, 1, 40), (2049, 1, 15)]),
    (50003, "Zone_IceThrone", "Zone_IceThrone", "冰封王座", 3, 50,
     "寒冷会拖慢你的英雄，带上暖身药剂；寒冰巫妖的群体冰冻有几率眩晕，清醒药剂也别忘了。",
     [[(C, 1221, 0, 0), (C, 1221, 0, 2), (C, 1222, 1, 1)],
      [(C, 1223, 0, 0), (C, 1223, 0, 2), (E, 1221, 0, 1)],
      [(E, 1222, 1, 1), (C, 1221, 0, 0), (C, 1223, 0, 2)],
      [(C, 1223, 0, 0), (B, 1224, 0, 1), (C, 1222, 1, 1)]],
     [2902, 2901, 2903, 2017, 2058],
     [(2901, 28, 99), (2903, 14, 99), (2902, 1, 80), (2017, 2, 40), (2058, 1, 20)]),
    (50004, "Zone_DragonNest", "Zone_DragonNest", "龙之巢穴", 4, 60,
     "龙人祭司会给同伴治疗，优先击杀；远古巨龙的火雨会削弱攻击，狂暴药剂能帮你扳回来。",
     [[(C, 1231, 0, 0), (C, 1231, 0, 2), (C, 1232, 1, 1)],
      [(C, 1233, 1, 0), (C, 1233, 1, 2), (E, 1231, 0, 1)],
      [(E, 1232, 1, 1), (C, 1231, 0, 0), (C, 1233, 0, 2)],
      [(E, 1231, 0, 0), (E, 1233, 0, 2), (C, 1232, 1, 1)],
      [(C, 1231, 0, 0), (B, 1234, 0, 1), (C, 1232, 1, 1)]],
     [2902, 2901, 2903, 2053, 2061],
     [(2901, 32, 99), (2903, 16, 99), (2902, 2, 80), (2053, 1, 40), (2061, 1, 25)]),
    (50005, "Zone_SkyTemple", "Zone_SkyTemple", "天空神殿", 5, 60,
     "天空之城最后的秘密。神殿守卫会削弱攻击，天使长的极光能眩晕整排英雄，堕落神王会吸走魔法值。五星队伍再来挑战。",
     [[(C, 1241, 0, 0), (C, 1241, 0, 2), (C, 1242, 1, 1)],
      [(C, 1243, 0, 0), (C, 1243, 0, 2), (E, 1241, 0, 1)],
      [(E, 1242, 1, 0), (E, 1242, 1, 2), (C, 1243, 0, 1)],
      [(E, 1241, 0, 0), (E, 1243, 0, 2), (E, 1242, 1, 1)],
      [(C, 1243, 0, 0), (B, 1244, 0, 1), (C, 1241, 0, 2), (C, 1242, 1, 1)]],
     [2902, 2901, 2903, 2018, 2057],
     [(2901, 36, 99), (2903, 18, 99), (2902, 3, 80), (2018, 1, 40), (2057, 1, 25)]),
]
ZONE_ICONS = {1201: "Zone_Jailer", 1211: "Zone_Imp", 1221: "Zone_IceSkeleton", 1231: "Zone_Dragonkin", 1241: "Zone_TempleGuard"}
# marker positions in the zone scene: whole world units from the bottom-left corner of the zone
# view (10 x 17.5), because list fields cannot hold negative numbers
ZONE_STEP_X = [3, 7]
ZONE_STEP_Y = [12, 9, 6, 12, 9]


def zone_tables():
    stages, monsters, zones = [], [], []
    for zi, (zid, icon, backdrop, name, stars, level, strategy, steps, shown, rew) in enumerate(ZONES, start=1):
        mdic = []
        for step, slots in enumerate(steps, start=1):
            mid = 51000 + zi * 100 + step
            sid = 46000 + zi * 100 + step
            boss = step == len(steps)
            r = list(rew)
            if boss:
                # the last step drops more and rarer
                r = [(i, c * 2 if i in (2901, 2903) else c, min(99, o + 20)) for i, c, o in r]
            lead = slots[0][1] if not boss else [s for s in slots if s[0] == B][0][1]
            stages.append([sid, f"{name}·第{step}关", backdrop, lineup(slots), rewards(r)])
            micon = f"Zone_Monster_{lead}"
            monsters.append([mid, micon, step, sid])
            x = ZONE_STEP_X[(step - 1) % 2]
            y = ZONE_STEP_Y[(step - 1) % len(ZONE_STEP_Y)]
            mdic.append(f"{mid}*{x}*{y}")
        zones.append([zid, icon, backdrop, name, len(steps), "-".join(mdic), stars, level,
                      "-".join(str(i) for i in shown), strategy])
    return stages, monsters, zones


WANTED = [
    # (arrest id, boss id, name, backdrop)
    (55001, 1301, "血牙狼王", "Grassland"),
    (55002, 1302, "哥布林大王", "Swamp"),
    (55003, 1303, "骷髅将军", "Cemetery"),
    (55004, 1304, "沼泽巨鳄", "Swamp"),
    (55005, 1305, "石心巨人", "Highland"),
    (55006, 1306, "冰霜女巫", "Snowfield"),
    (55007, 1307, "沙暴蝎王", "Desert"),
    (55008, 1308, "深海巨妖", "Sea"),
    (55009, 1309, "雷霆狮鹫", "Highland"),
    (55010, 1310, "黑暗骑士", "Abyss"),
]


def wanted_tables():
    stages, arrests = [], []
    for n, (aid, boss, name, backdrop) in enumerate(WANTED):
        sid = 47001 + n
        slots = [(B, boss, 0, 1), (C, 1399, 0, 0), (C, 1399, 0, 2)]
        rew = [(2901, 30 + 3 * n, 100), (2903, 8 + n, 100), (2055, 1, 100), (2048, 1, 100), (2052, 2, 100)]
        stages.append([sid, f"通缉·{name}", backdrop, lineup(slots), rewards(rew)])
        arrests.append([aid, f"Arrest_{boss}", name, sid])
    return stages, arrests


WORLD_DIAMONDS = (40, 4)


def world_diamonds(k):
    """Diamonds a win at world-map stage k pays (not scaled by level), enough for a ten-draw
    every few lord levels from the first ten on."""
    return WORLD_DIAMONDS[0] + WORLD_DIAMONDS[1] * k


def stage_tables():
    rows = []
    world_map = []
    for n, (name, backdrop, desc, slots, rew) in enumerate(WORLD):
        sid = 40001 + n
        rew = rew[:2] + [(2902, world_diamonds(n + 1), 100)] + rew[2:]
        rows.append([sid, name, backdrop, lineup(slots), rewards(rew)])
        world_map.append([65001 + n, name, n + 1, sid, desc])
    for k in range(100):
        rows.append(cave_stage(k))
    zs, monsters, zones = zone_tables()
    rows += zs
    ws, arrests = wanted_tables()
    rows += ws
    rows.sort(key=lambda r: r[0])
    return rows, world_map, monsters, zones, arrests


STAGE_ROWS, WORLDMAP_ROWS, MONSTER_ROWS, ZONE_ROWS, ARREST_ROWS = stage_tables()
STAGE = {r[0]: r for r in STAGE_ROWS}

# ---------------------------------------------------------------------------------------------
# shop (ShopData): Goods_Key|Goods_Id|Goods_Typ|Goods_Icon|Goods_Name|Goods_Price|Goods_Other
# Goods_Other: the shelf the goods stand on (1 potions, 2 materials, 3 gems, 4 shards).
# ---------------------------------------------------------------------------------------------
SHOP = [
    (2428, "药水", 20), (2201, "药水", 2), (2202, "药水", 4), (2203, "药水", 8), (2204, "药水", 15),
    (2205, "药水", 30), (2206, "药水", 6), (2207, "药水", 6), (2208, "药水", 12), (2209, "药水", 8),
    (2210, "药水", 12), (2211, "药水", 15), (2212, "药水", 15), (2213, "药水", 12), (2214, "药水", 30),
    (2045, "材料", 5), (2046, "材料", 15), (2047, "材料", 50), (2048, "材料", 25), (2050, "材料", 80),
    (2020, "材料", 2), (2021, "材料", 5), (2030, "材料", 2), (2060, "材料", 12), (2054, "材料", 2),
    (4001, "宝石", 30), (4002, "宝石", 80), (4101, "宝石", 30), (4102, "宝石", 80),
    (4201, "宝石", 30), (4202, "宝石", 80), (4301, "宝石", 30), (4302, "宝石", 80),
    (8001, "英雄碎片", 60), (8002, "英雄碎片", 60), (8003, "英雄碎片", 60), (8004, "英雄碎片", 60),
    (8005, "英雄碎片", 60), (8006, "英雄碎片", 60), (8101, "英雄碎片", 25), (8104, "英雄碎片", 25),
    (8105, "英雄碎片", 25), (8107, "英雄碎片", 25), (8210, "英雄碎片", 5),
]
SHELF = {"药水": 1, "材料": 2, "宝石": 3, "英雄碎片": 4}
SHARD_ROWS = shard_rows()
SHARD = {r[0]: r for r in SHARD_ROWS}


def shop_rows():
    rows = []
    for key, (gid, typ, price) in enumerate(SHOP, start=1):
        if typ == "宝石":
            icon, name = GEM[gid][1], GEM[gid][2]
        elif typ == "英雄碎片":
            icon, name = SHARD[gid][1], SHARD[gid][2]
        else:
            icon, name = ITEM[gid][1], ITEM[gid][2]
        rows.append([key, gid, typ, icon, name, price, SHELF[typ]])
    return rows


# ---------------------------------------------------------------------------------------------
# market (MarkeData): M_Goods_Key|M_Goods_Id|M_Goods_Icon|M_Goods_Name|M_Goods_Money|M_Goods_Typ|
#                     M_Goods_Count|M_Goods_Price
# The stalls (data/scenes/market.json) deal in contiguous key ranges.
# ---------------------------------------------------------------------------------------------
MARKET_STALLS = [
    # (stall name, restock minutes, [(goods id, base price)])
    ("粮油商人", 30, [(2001, 4), (2002, 4), (2003, 4), (2006, 4), (2008, 4), (2009, 4), (2010, 6), (2011, 6),
                   (2012, 6), (2019, 2), (2020, 5), (2029, 2), (2030, 5)]),
    ("肉铺老板", 45, [(2022, 4), (2023, 4), (2024, 6), (2025, 5), (2026, 7), (2027, 7), (2028, 20), (2039, 6),
                   (2101, 3), (2102, 3), (2110, 6), (2115, 9), (2121, 25)]),
    ("药剂师", 60, [(2041, 3), (2042, 9), (2043, 10), (2044, 6), (2015, 20), (2201, 4), (2202, 6), (2203, 10),
                 (2206, 8), (2207, 8), (2209, 9), (2214, 40)]),
    ("杂货商人", 60, [(2031, 3), (2032, 3), (2033, 3), (2034, 5), (2035, 4), (2036, 7), (2037, 10), (2038, 3),
                   (2040, 9), (2051, 3), (2052, 5), (2054, 3), (2301, 6), (2302, 8)]),
    ("宝石商人", 120, [(4001, 30), (4002, 70), (4003, 140), (4101, 30), (4102, 70), (4103, 140), (4201, 30),
                    (4202, 70), (4203, 140), (4301, 30), (4302, 70), (4303, 140)]),
]


def market_rows():
    rows, stalls = [], []
    key = 0
    for name, renew, goods in MARKET_STALLS:
        lo = key + 1
        for gid, price in goods:
            key += 1
            if gid >= 4000:
                rows.append([key, gid, GEM[gid][1], GEM[gid][2], "金币", 6, 9, price])
            else:
                rows.append([key, gid, ITEM[gid][1], ITEM[gid][2], "金币", 1, 9, price])
        stalls.append({"MarkeNpcName": name, "RenewTime": renew, "MinKey": lo, "MaxKey": key})
    return rows, stalls


MARKE_ROWS, MARKET_STALL_DATA = market_rows()

# ---------------------------------------------------------------------------------------------
# factory (FactoryData): Factory_ld|FactoryProduct_ID|Factory_Name|Factory_Icon|Factory_Type|
#                        materials|CostMoney
# ---------------------------------------------------------------------------------------------
FACTORY = [
    # 食品: stamina food from the farms, pastures and the fishing pond; about one unit of produce
    # for every 10 stamina the dish gives, so a farm feeds fights without making stamina free
    ("食品", 2401, [(2001, 5)], 10),
    ("食品", 2402, [(2001, 6), (2022, 2), (2023, 2)], 30),
    ("食品", 2403, [(2003, 5)], 10),
    ("食品", 2404, [(2002, 4)], 10),
    ("食品", 2405, [(2009, 5), (2022, 5)], 30),
    ("食品", 2406, [(2006, 4)], 10),
    ("食品", 2407, [(2010, 4), (2003, 6)], 30),
    ("食品", 2408, [(2011, 4), (2023, 3), (2001, 3)], 40),
    ("食品", 2409, [(2022, 3)], 5),
    ("食品", 2410, [(2023, 3), (2001, 2)], 10),
    ("食品", 2411, [(2022, 4), (2025, 2)], 20),
    ("食品", 2412, [(2025, 8), (2007, 2)], 30),
    ("食品", 2413, [(2101, 2)], 10),
    ("食品", 2414, [(2102, 2), (2008, 4)], 20),
    ("食品", 2415, [(2026, 6)], 30),
    ("食品", 2416, [(2027, 6)], 30),
    ("食品", 2417, [(2012, 8)], 20),
    ("食品", 2418, [(2006, 3), (2008, 3), (2009, 4)], 20),
    ("食品", 2419, [(2001, 4), (2025, 3), (2008, 3)], 30),
    ("食品", 2420, [(2001, 2), (2025, 2)], 10),
    ("食品", 2421, [(2014, 5), (2023, 3)], 40),
    ("食品", 2422, [(2013, 5), (2023, 3)], 40),
    ("食品", 2423, [(2003, 4), (2115, 1)], 40),
    ("食品", 2424, [(2008, 3)], 5),
    ("食品", 2425, [(2015, 1), (2022, 4)], 60),
    ("食品", 2426, [(2110, 1), (2115, 1), (2118, 1)], 80),
    ("食品", 2427, [(2026, 3), (2027, 3), (2025, 3), (2117, 1), (2013, 2)], 150),
    ("食品", 2428, [(2015, 1), (2028, 1)], 100),
    # 药水: battle potions and the experience potion
    ("药水", 2201, [(2041, 2)], 10),
    ("药水", 2202, [(2041, 3), (2023, 1)], 20),
    ("药水", 2203, [(2041, 4), (2042, 1)], 50),
    ("药水", 2204, [(2042, 2), (2043, 1)], 100),
    ("药水", 2205, [(2042, 3), (2015, 1), (2043, 1)], 200),
    ("药水", 2206, [(2044, 2), (2041, 1)], 30),
    ("药水", 2207, [(2013, 1), (2041, 2)], 30),
    ("药水", 2208, [(2052, 3), (2059, 1)], 80),
    ("药水", 2209, [(2032, 2), (2041, 2)], 40),
    ("药水", 2210, [(2024, 2), (2043, 1)], 80),
    ("药水", 2211, [(2052, 2), (2044, 2), (2043, 1)], 100),
    ("药水", 2212, [(2028, 1), (2042, 1)], 120),
    ("药水", 2213, [(2038, 2), (2044, 2), (2052, 1)], 80),
    ("药水", 2214, [(2043, 2), (2042, 1), (2013, 1)], 200),
    # 材料: farm and pasture supplies, inn upgrade materials
    ("材料", 2019, [(2051, 1)], 5),
    ("材料", 2020, [(2019, 2), (2052, 1)], 20),
    ("材料", 2021, [(2020, 2), (2043, 1)], 60),
    ("材料", 2029, [(2002, 1)], 5),
    ("材料", 2030, [(2029, 2), (2001, 2)], 20),
    ("材料", 2301, [(2031, 2)], 20),
    ("材料", 2302, [(2033, 2), (2038, 1)], 30),
    ("材料", 2303, [(2034, 3), (2038, 1)], 50),
    ("材料", 2304, [(2032, 4)], 100),
    ("材料", 2305, [(2302, 1), (2034, 2)], 80),
    ("材料", 2306, [(2040, 2), (2004, 2)], 150),
]


def factory_rows():
    rows = []
    for n, (typ, pid, mats, cost) in enumerate(FACTORY, start=1):
        rows.append([n, pid, iname(pid), ITEM[pid][1], typ, idmap(mats), cost])
    return rows


FISH_ROWS = [[fid, f"Fish_{fid}", name, fish_item(fid), g] for fid, name, g in FISH]
TREASURE_ROWS = [[7001, "TreasureMap", "藏宝图"]]

# ---------------------------------------------------------------------------------------------
# tasks (TaskData: TaskID|TaskTag|TaskType|TaskTitle|rewards|target ids|TaskInformation) and
# their targets (TaskTagetData: ID|TagetID|TagetContent|TagetCount)
# Main-line rewards are paid as written; random and chain gold and experience are multiplied by
# the level at which the task was taken, so their counts are per level.
# ---------------------------------------------------------------------------------------------
GOLD, EXP = 2901, 2903

# (level expected, type, [(target id, count, target text)], title, description, extra items)
MAIN = [
    # 第一章 领地初建
    (2, "其他", [(200007, 1, "前往集贸市场")], "集市初探",
     "领主大人，王城的集贸市场热闹非凡。点击王城里的飞船，前往集贸市场看看吧。", [(2029, 10)]),
    (2, "其他", [(200008, 1, "在集市购买一次商品")], "第一笔买卖",
     "集市里的商人各卖各的货，价格每次进货都不一样。在任意一位商人那里买点东西吧。", []),
    (2, "通关", [(40001, 2, "通关风铃草原")], "守护草原",
     "风铃草原的史莱姆又在啃食庄稼了。从飞船前往世界地图，把它们清理干净。", [(2201, 5)]),
    (2, "收集", [(2051, 5, "持有兽骨")], "收集兽骨",
     "击败野兽会掉落兽骨，加工厂能把兽骨做成普通肥料。收集5根兽骨。", []),
    (3, "其他", [(200016, 1, "打开加工厂")], "参观加工厂",
     "王城的加工厂能把原料加工成食物、药水和各种材料，不需要等待。去看看吧。", []),
    (3, "其他", [(200004, 1, "购买一块土地")], "购买土地",
     "有了土地才能建造农场和牧场。通过飞船前往农场，买下第一块土地，第一块只要1000金币。", []),
    (3, "其他", [(200005, 1, "建造一座农田")], "建造农田",
     "在买下的土地上建造一座农田。小麦田最便宜，每分钟只消耗1份普通肥料。", [(2019, 20)]),
    (3, "收集", [(2001, 8, "持有小麦")], "第一次收获",
     "农田生产完成后，点击农田收获。派一名英雄到农田工作，品质越高产量越多。收集8份小麦。", []),
    (3, "其他", [(200003, 2, "在加工厂制作食物")], "制作食物",
     "在加工厂的食品页把小麦做成馒头。馒头在背包里食用可以恢复体力。制作2份食物。", []),
    (4, "通关", [(40002, 3, "通关野狼坡")], "野狼坡",
     "野狼坡的狼群常常袭击商队，商人们请求领主出兵。", [(2035, 5)]),
    (4, "打怪", [(1002, 10, "击败野狼")], "驱逐野狼",
     "把野狼赶出王城周边，商路才能畅通。击败10只野狼。", []),
    (4, "其他", [(200028, 2, "在集市出售商品")], "出售货物",
     "把多余的收成卖给集市上收购的商人，价钱往往比在背包里直接出售更高。", []),
    # 第二章 锻造与修炼
    (4, "其他", [(200001, 1, "打开锻造炉")], "锻造炉",
     "王城的锻造炉可以打造全新的装备。去锻造炉看看，每个等级段和部位都有自己的配方。", []),
    (5, "其他", [(200020, 1, "锻造一把武器")], "锻造武器",
     "用铁矿石锻造一把武器。铁矿石可以在野狼坡获得，也能在集市的杂货商人那里买到。", [(2035, 5)]),
    (5, "其他", [(200022, 1, "分解一次装备")], "分解装备",
     "用不上的装备可以在主菜单的装备界面分解，得到装备碎片和魔力精华。", []),
    (5, "通关", [(40003, 3, "通关迷雾林地")], "迷雾林地",
     "林中雾气里藏着毒蘑菇怪，顺便采些草药回来，药剂师用得着。", []),
    (5, "其他", [(200002, 1, "锻造一件护甲")], "锻造护甲",
     "为英雄锻造一件护甲：裤子、手套、头盔、鞋子或衣服都可以。", [(2054, 10)]),
    (6, "其他", [(200015, 1, "打开修炼馆")], "修炼馆",
     "修炼馆里的修炼能同时提升所有英雄的属性，连还没招募的英雄也算在内。", [(2048, 2)]),
    (6, "打怪", [(1003, 12, "击败毒蘑菇怪")], "清除毒蘑菇",
     "毒蘑菇怪的孢子让庄稼枯萎，击败12只毒蘑菇怪。", []),
    (6, "通关", [(40004, 3, "通关蘑菇谷")], "蘑菇谷的狼王",
     "蘑菇谷深处住着一头狼王，它是狼群的首领。", []),
    (6, "其他", [(200017, 1, "打开宝石镶嵌")], "宝石匠",
     "王城的宝石匠可以把宝石镶嵌到装备的孔位里。红、黄、蓝、绿四色宝石各有各的孔位。", []),
    (7, "其他", [(200006, 1, "镶嵌一颗宝石")], "镶嵌宝石",
     "在宝石商人或商城买一颗宝石，镶嵌到一件有孔位的装备上。", []),
    (7, "其他", [(200029, 1, "在商城购买一次商品")], "商城购物",
     "5级后商城开放，用钻石购买药水、材料、宝石和英雄碎片。", []),
    (7, "收集", [(2022, 8, "持有鸡蛋")], "养鸡场",
     "建一座养鸡场，用普通饲料喂鸡。普通饲料可以用玉米在加工厂制作。收集8个鸡蛋。", [(2029, 20)]),
    (7, "其他", [(200004, 1, "再购买一块土地")], "扩张领地",
     "领地越大，产出越多。再买一块土地吧，价格会随着土地数量上涨。", []),
    (8, "通关", [(40005, 3, "通关断桥渡口")], "断桥渡口",
     "哥布林拆了渡口的木桥收买路钱，去教训教训它们。", []),
    (8, "打怪", [(1004, 20, "击败哥布林")], "哥布林之患",
     "哥布林越来越多了，击败20只哥布林。", []),
    (8, "通关", [(40006, 3, "通关哥布林营地")], "捣毁营地",
     "直捣哥布林营地，别让萨满跑了。", [(2202, 3)]),
    (9, "收集", [(2401, 5, "持有馒头")], "储备干粮",
     "远征之前要备足干粮。持有5个馒头。", []),
    (9, "其他", [(200008, 3, "在集市购买商品")], "采购物资",
     "去集市采购物资，各位商人定时补货，记得多逛几家。", []),
    # 第三章 强化之路
    (10, "其他", [(200010, 1, "强化一次装备")], "强化装备",
     "10级后主菜单的强化炉开放。强化到3级以前必定成功，之后失败会掉一级，8级及以上失败装备会损坏。", [(2045, 20)]),
    (10, "其他", [(200011, 1, "洗练一次词条")], "洗练词条",
     "在强化炉的洗练页花费10000金币重新随机装备的词条，满意再保存。", []),
    (10, "通关", [(40007, 3, "通关荒石丘陵")], "荒石丘陵",
     "10级以后的敌人会变得强大许多，出发前整理好装备和阵容。", []),
    (11, "打怪", [(1007, 20, "击败骷髅兵")], "骷髅横行",
     "荒石丘陵的骷髅兵不断复活，击败20个骷髅兵。", []),
    (11, "其他", [(2202, 3, "制作小瓶生命试剂")], "制作生命试剂",
     "在加工厂的药水页制作3瓶小瓶生命试剂，战斗中危急时刻能救命。", []),
    (11, "通关", [(40008, 3, "通关古树遗迹")], "古树遗迹",
     "古树遗迹里的树精守护着古老的秘密。", []),
    (12, "打怪", [(1010, 10, "击败树精")], "伐木工的请求",
     "伐木工被树精吓得不敢进山，击败10个树精。", []),
    (12, "其他", [(200005, 1, "再建造一座农田")], "第二座农田",
     "再建一座农田。玉米能做成饲料，菜园的蔬菜能做出更多美食。", []),
    (12, "通关", [(40009, 3, "通关沼泽泥潭")], "沼泽泥潭",
     "沼泽里的山贼和蜥蜴勾结在一起打劫旅人。", []),
    (13, "打怪", [(1012, 5, "击败山贼头目")], "擒贼擒王",
     "击败5次山贼头目，让山贼群龙无首。", []),
    (13, "收集", [(2054, 20, "持有装备碎片")], "碎片储备",
     "锻造高级装备需要大量装备碎片。持有20个装备碎片。", []),
    (13, "其他", [(200020, 2, "锻造武器")], "精良武器",
     "锻造2把武器，试试10级的锻造配方。", []),
    (14, "通关", [(40010, 2, "通关骷髅墓地")], "骷髅墓地",
     "墓地里的亡灵法师是骷髅的主人，它是这里的首领。", []),
    (14, "打怪", [(1013, 5, "击败亡灵法师")], "安息吧",
     "击败5个亡灵法师，让墓地重归宁静。", []),
    (14, "其他", [(200002, 3, "锻造护甲")], "全副武装",
     "为英雄们锻造3件护甲。", []),
    # 第四章 通缉与宝藏
    (15, "其他", [(200012, 1, "打开通缉令")], "通缉令",
     "15级后主菜单的通缉令开放。花费100钻石可以刷新一批悬赏目标。", []),
    (15, "其他", [(200021, 1, "完成一次悬赏")], "第一次悬赏",
     "挑战一个悬赏目标并取得胜利。难度越高，奖励越丰厚，还可能得到藏宝图。", []),
    (16, "其他", [(200030, 1, "挖到一次宝藏")], "挖宝",
     "打开藏宝图，在20秒内用3把铁镐找到宝藏的位置。提示标记的位置和宝藏正好相反。", []),
    (16, "通关", [(40011, 3, "通关火山口")], "火山口",
     "火山口的火焰蜥蜴和石像鬼在争夺地盘。", []),
    (16, "打怪", [(1015, 15, "击败火焰蜥蜴")], "灭火",
     "击败15只火焰蜥蜴。", []),
    (17, "其他", [(2209, 2, "制作坚固药剂")], "坚固药剂",
     "在加工厂制作2瓶坚固药剂，战斗中能提高英雄的防御。", []),
    (17, "通关", [(40012, 3, "通关冰霜峡谷")], "冰霜峡谷",
     "峡谷里冰霜巨狼成群结队，小心它们的寒风袭。", []),
    (17, "打怪", [(1016, 15, "击败冰霜巨狼")], "狼群",
     "击败15只冰霜巨狼。", []),
    (18, "其他", [(200010, 3, "强化装备")], "千锤百炼",
     "继续强化装备，强化3次。高级强化石可以在商城买到。", [(2046, 5)]),
    (18, "其他", [(2205, 1, "制作特级生命药水")], "特级生命药水",
     "特级生命药水能恢复80%生命，制作一瓶备用。", []),
    (18, "通关", [(40013, 3, "通关沙暴荒漠")], "沙暴荒漠",
     "穿越沙暴荒漠，小心剧毒的蝎子。", []),
    (19, "其他", [(200021, 3, "完成悬赏")], "赏金猎人",
     "再完成3次悬赏，成为王城闻名的赏金猎人。", []),
    (19, "收集", [(2026, 10, "持有牛肉")], "肉牛场",
     "建一座肉牛场，用高级饲料喂养。收集10份牛肉。", []),
    # 第五章 无尽矿洞
    (20, "其他", [(200009, 1, "进入无尽矿洞")], "矿洞守卫",
     "20级后矿洞守卫允许你进入无尽矿洞。每一层都比上一层更危险。", []),
    (20, "矿洞", [(200050, 1, "到达矿洞第5层")], "深入矿洞",
     "在无尽矿洞中到达第5层。失败或离开会回到王城，下次从第1层开始。", []),
    (21, "通关", [(40014, 3, "通关海妖礁石")], "海妖礁石",
     "海妖的歌声让水手迷失方向，去礁石上解救他们。", []),
    (21, "打怪", [(1018, 15, "击败海妖")], "平息歌声",
     "击败15个海妖。", []),
    (22, "其他", [(200003, 10, "在加工厂制作食物")], "美食家",
     "在加工厂制作10份食物，体力充足才能连续作战。", []),
    (22, "矿洞", [(200051, 1, "到达矿洞第10层")], "第十层",
     "在无尽矿洞中到达第10层。每到第10层，物品奖励会按层数翻倍。", []),
    (23, "通关", [(40015, 3, "通关雷鸣高地")], "雷鸣高地",
     "雷鸣高地雷声不断，雷鸟在云间穿梭。", []),
    (23, "打怪", [(1019, 15, "击败雷鸟")], "驯服雷鸟",
     "击败15只雷鸟。", []),
    (24, "其他", [(200006, 3, "镶嵌宝石")], "宝石大师",
     "为装备镶嵌3颗宝石。品质越高的装备孔位越多。", []),
    (25, "其他", [(200002, 5, "锻造护甲")], "铁匠铺常客",
     "锻造5件护甲。20级的配方需要铜矿石和魔力精华。", []),
    (26, "矿洞", [(200052, 1, "到达矿洞第15层")], "第十五层",
     "在无尽矿洞中到达第15层。", []),
    (27, "通关", [(40016, 3, "通关暗影密林")], "暗影密林",
     "暗影密林里潜伏着刺客和堕落骑士。", []),
    (28, "打怪", [(1022, 10, "击败堕落骑士")], "骑士的堕落",
     "击败10个堕落骑士。", []),
    (29, "矿洞", [(200053, 1, "到达矿洞第20层")], "第二十层",
     "在无尽矿洞中到达第20层。", []),
    # 第六章 副本
    (30, "其他", [(200031, 1, "钓上一条鱼")], "钓鱼",
     "30级后可以钓鱼。鱼咬钩后及时拉杆，在力度条进入目标区域时收杆。", []),
    (30, "副本", [(50001, 1, "通关幽暗地牢")], "幽暗地牢",
     "30级后副本开放。进入副本消耗100体力，10分钟内击败所有怪物，从传送门离开。", []),
    (32, "通关", [(40017, 3, "通关巨人之脊")], "巨人之脊",
     "巨人的脚步声震得山脊摇晃。", []),
    (33, "打怪", [(1021, 10, "击败岩石巨人")], "撼动巨人",
     "击败10个岩石巨人。", []),
    (34, "其他", [(200031, 10, "钓上鱼")], "渔夫",
     "钓上10条鱼。稀有的鱼留给反应最快的人。", []),
    (35, "矿洞", [(200054, 1, "到达矿洞第30层")], "第三十层",
     "在无尽矿洞中到达第30层。", []),
    (36, "副本", [(50001, 3, "通关幽暗地牢")], "地牢常客",
     "再通关3次幽暗地牢。", []),
    (38, "通关", [(40018, 3, "通关龙骨荒原")], "龙骨荒原",
     "荒原上遍地龙骨，骨龙在这里游荡。", []),
    (39, "打怪", [(1028, 10, "击败骨龙")], "屠龙者",
     "击败10条骨龙。", []),
    (40, "副本", [(50002, 1, "通关烈焰熔炉")], "烈焰熔炉",
     "40级后烈焰熔炉开放，炎魔领主在熔炉深处等着你。", []),
    # 第七章 天空之城
    (42, "收集", [(2055, 10, "持有魔兽之心")], "魔兽之心",
     "收集10颗魔兽之心，据说天空之城的遗迹需要它们开启。", []),
    (45, "通关", [(40019, 3, "通关堕落神殿")], "堕落神殿",
     "夺回被黑暗主教占据的神殿。", []),
    (47, "副本", [(50002, 3, "通关烈焰熔炉")], "熔炉征服者",
     "再通关3次烈焰熔炉。", []),
    (50, "副本", [(50003, 1, "通关冰封王座")], "冰封王座",
     "50级后冰封王座开放，冰龙沉睡在王座之下。", []),
    (52, "打怪", [(1029, 10, "击败堕落天使")], "折翼",
     "击败10个堕落天使。", []),
    (55, "通关", [(40020, 1, "通关天空之门")], "天空之门",
     "深渊魔王把守着通往天空之城遗迹的大门，只有最强的队伍才能通过。", []),
    (57, "副本", [(50003, 3, "通关冰封王座")], "王座之主",
     "再通关3次冰封王座。", []),
    (60, "副本", [(50004, 1, "通关龙之巢穴")], "龙之巢穴",
     "60级后所有副本开放。远古巨龙守护着巢穴里的宝藏。", []),
    (60, "副本", [(50005, 1, "通关天空神殿")], "天空之城",
     "天空神殿是天空之城最后的秘密。击败堕落神王，你就是真正的天空之城领主！", [(2057, 5), (2018, 5)]),
]
assert len(MAIN) == 91, len(MAIN)


def main_reward(level):
    gold = r10(200 + 150 * level)
    exp = r10(0.3 * player_level_exp(level))
    return gold, max(20, exp)


def place_of(enemy_id):
    for name, _b, _d, slots, _r in WORLD:
        if any(s[1] == enemy_id for s in slots):
            return name
    return "王城附近"


WORLD_ENEMIES = [e for e in ENEMIES if 1001 <= e[0] <= 1030]


def per_fight(enemy_id):
    """The most of one enemy kind any world-map stage puts on the field."""
    return max(sum(1 for s in slots if s[1] == enemy_id) for _n, _b, _d, slots, _r in WORLD)


def kill_count(enemy_id, per, cap):
    # kill targets ask for a number of fights, not of kills, so a lone boss asks for few
    return min(cap, per * per_fight(enemy_id))

RANDOM_OTHER = [
    (200008, 3, "集市采购", "在集市购买3次商品"),
    (200028, 5, "集市买卖", "在集市出售5次商品"),
    (200003, 5, "后厨帮工", "在加工厂制作5份食物"),
    (2202, 3, "药剂学徒", "在加工厂制作3瓶小瓶生命试剂"),
    (2205, 1, "珍贵药水", "在加工厂制作1瓶特级生命药水"),
    (2209, 2, "守城准备", "在加工厂制作2瓶坚固药剂"),
    (200020, 1, "新的兵器", "锻造1把武器"),
    (200002, 2, "新的护甲", "锻造2件护甲"),
    (200010, 3, "精益求精", "强化3次装备"),
    (200011, 1, "改头换面", "洗练1次装备词条"),
    (200006, 1, "宝石点缀", "镶嵌1颗宝石"),
    (200022, 2, "清理仓库", "分解2次装备"),
    (200029, 1, "钻石消费", "在商城购买1次商品"),
    (200005, 1, "开垦新田", "建造1座农田"),
    (200015, 1, "勤修苦练", "去修炼馆看看"),
    (200016, 1, "巡视工坊", "去加工厂看看"),
    (200017, 1, "拜访宝石匠", "去宝石镶嵌看看"),
    (200001, 1, "拜访铁匠", "去锻造炉看看"),
    (200007, 1, "赶集", "去集贸市场逛逛"),
    (200003, 10, "大宴宾客", "在加工厂制作10份食物"),
]
RANDOM_MISC = [
    ("其他", 200021, 1, "悬赏令", "完成1次悬赏"),
    ("其他", 200030, 1, "寻宝", "挖到1次宝藏"),
    ("矿洞", 200050, 1, "矿洞探险", "在无尽矿洞中到达第5层"),
    ("其他", 200031, 3, "湖边垂钓", "钓上3条鱼"),
    ("其他", 200012, 1, "查看通缉", "打开通缉令看看新的悬赏"),
]
COLLECT = [2001, 2002, 2003, 2006, 2008, 2009, 2010, 2011, 2012, 2022, 2023, 2025, 2024, 2026, 2027,
           2401, 2403, 2051, 2052, 2035]
CHAIN_OTHER = [
    ("其他", 200007, 1, "赶集", "去集贸市场逛逛"),
    ("其他", 200008, 1, "采购", "在集市购买1次商品"),
    ("其他", 200028, 1, "卖货", "在集市出售1次商品"),
    ("其他", 200016, 1, "巡视工坊", "去加工厂看看"),
    ("其他", 200003, 2, "做饭", "在加工厂制作2份食物"),
    ("其他", 200001, 1, "拜访铁匠", "去锻造炉看看"),
    ("其他", 200020, 1, "打造兵器", "锻造1把武器"),
    ("其他", 200002, 1, "打造护甲", "锻造1件护甲"),
    ("其他", 200010, 1, "强化", "强化1次装备"),
    ("其他", 200011, 1, "洗练", "洗练1次装备词条"),
    ("其他", 200017, 1, "拜访宝石匠", "去宝石镶嵌看看"),
    ("其他", 200006, 1, "镶嵌", "镶嵌1颗宝石"),
    ("其他", 200022, 1, "分解", "分解1次装备"),
    ("其他", 200015, 1, "修炼", "去修炼馆看看"),
    ("其他", 200029, 1, "商城", "在商城购买1次商品"),
    ("其他", 200009, 1, "矿洞", "进入无尽矿洞"),
    ("其他", 200012, 1, "通缉令", "打开通缉令"),
    ("矿洞", 200050, 1, "矿洞五层", "在无尽矿洞中到达第5层"),
    ("其他", 200021, 1, "悬赏", "完成1次悬赏"),
    ("其他", 2202, 2, "备药", "在加工厂制作2瓶小瓶生命试剂"),
]

CHAIN_OTHER_MORE = [
    ("其他", 200008, 3, "大采购", "在集市购买3次商品"),
    ("其他", 200028, 3, "大甩卖", "在集市出售3次商品"),
    ("其他", 200003, 5, "备餐", "在加工厂制作5份食物"),
    ("其他", 200010, 2, "再强化", "强化2次装备"),
    ("其他", 200022, 2, "清仓", "分解2次装备"),
    ("其他", 200029, 2, "添置", "在商城购买2次商品"),
]
CHAIN_COLLECT_MORE = [2004, 2007, 2013, 2014, 2028, 2041, 2039, 2031, 2032, 2033]


def task_tables():
    tasks, targets = [], []
    tid = [30000]

    def add_targets(lst):
        ids = []
        for tg, cnt, text in lst:
            tid[0] += 1
            targets.append([tid[0], tg, text, cnt])
            ids.append(tid[0])
        return "-".join(str(i) for i in ids)

    # main line
    for n, (lv, typ, tg, title, info, extra) in enumerate(MAIN):
        gold, exp = main_reward(lv)
        rew = [(GOLD, gold), (EXP, exp)] + [(i, c) for i, c in extra if c > 0]
        tasks.append([20001 + n, "主线", typ, title, idmap(rew), add_targets(tg), info])

    # random tasks (21001-21095): gold and experience per level of the lord
    tid[0] = 31000
    rnd = []
    for k, e in enumerate(WORLD_ENEMIES):
        cnt = kill_count(e[0], 5 + 2 * (k % 3), 20)
        rnd.append(("打怪", [(e[0], cnt, f"击败{e[1]}")], f"讨伐·{e[1]}",
                    f"{place_of(e[0])}附近的{e[1]}扰得百姓不得安宁，请击败{cnt}只。", 40 + k, 6 + k // 5,
                    [(2051, 5)] if k < 10 else [(2052, 3)] if k < 20 else [(2060, 1)]))
    for k, (name, _b, _d, _s, _r) in enumerate(WORLD):
        rnd.append(("通关", [(40001 + k, 3, f"通关{name}")], f"巡逻·{name}",
                    f"王城卫队请求领主巡视{name}，通关3次。", 45 + k, 7 + k // 4, [(2045, 2)]))
    for k, (aid, cnt, title, text) in enumerate(RANDOM_OTHER):
        rnd.append(("其他", [(aid, cnt, text)], title, f"王城的居民有事相求：{text}。", 50, 8, [(2041, 3)]))
    for k, iid in enumerate(COLLECT):
        cnt = 20 if iid < 2400 else 5
        rnd.append(("收集", [(iid, cnt, f"持有{iname(iid)}")], f"收购·{iname(iid)}",
                    f"商队想要收购{iname(iid)}，请准备{cnt}份。", 45, 6, [(2019, 10)] if k % 2 else [(2029, 10)]))
    for typ, aid, cnt, title, text in RANDOM_MISC:
        rnd.append((typ, [(aid, cnt, text)], title, f"冒险者公会发布了委托：{text}。", 60, 10, [(2048, 1)]))
    assert len(rnd) == 95, len(rnd)
    for n, (typ, tg, title, info, g, e, extra) in enumerate(rnd):
        tasks.append([21001 + n, "随机", typ, title, idmap([(GOLD, g), (EXP, e)] + extra), add_targets(tg), info])

    # chain tasks (22001-22118): quick errands, a bonus every 50. A chain is taken from level 20
    # and giving a task up restarts it, so every errand stays within reach of a level-20 party:
    # the first 16 world-map stages and their enemies, the upper cave, no fishing.
    tid[0] = 32000
    chain = []
    chain_enemies = [e for e in WORLD_ENEMIES if e[0] <= 1024]
    for e in chain_enemies:
        cnt = kill_count(e[0], 3, 6)
        chain.append(("打怪", [(e[0], cnt, f"击败{e[1]}")], f"任务链·{e[1]}", f"击败{cnt}只{e[1]}。", 20, 3))
    for k, (name, _b, _d, _s, _r) in enumerate(WORLD[:16]):
        chain.append(("通关", [(40001 + k, 1, f"通关{name}")], f"任务链·{name}", f"通关1次{name}。", 22, 3))
    for typ, aid, cnt, title, text in CHAIN_OTHER:
        chain.append((typ, [(aid, cnt, text)], f"任务链·{title}", f"{text}。", 20, 3))
    for typ, aid, cnt, title, text in CHAIN_OTHER_MORE:
        chain.append((typ, [(aid, cnt, text)], f"任务链·{title}", f"{text}。", 24, 4))
    for iid in COLLECT + CHAIN_COLLECT_MORE:
        cnt = 10 if iid < 2400 else 3
        chain.append(("收集", [(iid, cnt, f"持有{iname(iid)}")], f"任务链·{iname(iid)}",
                      f"准备{cnt}份{iname(iid)}。", 20, 3))
    for eid in CAVE_ENEMIES:
        chain.append(("打怪", [(eid, 3, f"击败{ENEMY[eid][1]}")], f"任务链·{ENEMY[eid][1]}",
                      f"在无尽矿洞中击败3只{ENEMY[eid][1]}。", 25, 4))
    for e in chain_enemies[12:]:
        cnt = kill_count(e[0], 5, 10)
        chain.append(("打怪", [(e[0], cnt, f"击败{e[1]}")], f"任务链·强敌{e[1]}", f"击败{cnt}只{e[1]}。", 28, 4))
    assert len(chain) == 118, len(chain)
    for n, (typ, tg, title, info, g, e) in enumerate(chain):
        tasks.append([22001 + n, "任务链", typ, title, idmap([(GOLD, g), (EXP, e)]), add_targets(tg), info])
    targets.sort(key=lambda r: r[0])
    return tasks, targets


TASK_ROWS, TASKTARGET_ROWS = task_tables()

# ---------------------------------------------------------------------------------------------
# writing
# ---------------------------------------------------------------------------------------------
WRITERS = [
    ("BuildData", lambda: BUILD_ROWS),
    ("BuildPrefabData", lambda: BUILDPREFAB_ROWS),
    ("KnapsackData", lambda: ITEM_ROWS),
    ("GemsData", lambda: GEM_ROWS),
    ("EnemyStaffData", enemy_rows),
    ("StaffData", lambda: HERO_ROWS),
    ("StaffChipData", lambda: SHARD_ROWS),
    ("EquipData", lambda: EQUIP_ROWS),
    ("EntryData", lambda: ENTRY_ROWS),
    ("LevelData", lambda: LEVEL_ROWS),
    ("SuitData", lambda: SUIT_ROWS),
    ("SkillData", lambda: SKILL_ROWS),
    ("BuffData", lambda: BUFF_ROWS),
    ("PracticeData", lambda: PRACTICE_ROWS),
    ("ForgingData", forging_rows),
    ("StageData", lambda: STAGE_ROWS),
    ("ZoneData", lambda: ZONE_ROWS),
    ("ArrestData", lambda: ARREST_ROWS),
    ("MonsterData", lambda: MONSTER_ROWS),
    ("WorldMapData", lambda: WORLDMAP_ROWS),
    ("TaskData", lambda: TASK_ROWS),
    ("TaskTagetData", lambda: TASKTARGET_ROWS),
    ("RewardData", reward_rows),
    ("ShopData", shop_rows),
    ("MarkeData", lambda: MARKE_ROWS),
    ("FactoryData", factory_rows),
    ("FishData", lambda: FISH_ROWS),
    ("TreasureMapData", lambda: TREASURE_ROWS),
    ("StrengthenData", lambda: STRENGTHEN_ROWS),
]


def main():
    os.makedirs(TABLES, exist_ok=True)
    for name, rows in WRITERS:
        n = write_table(name, rows())
        print(f"{name}.txt: {n} rows")
    return 0


if __name__ == "__main__":
    sys.exit(main())
