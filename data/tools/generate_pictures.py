#!/usr/bin/env python3
"""Writes data/pictures.json: every picture name the game shows, mapped to an icon of one of the
two icon sets ("fluent-emoji-flat:NAME" for colour pictures, "game-icons:NAME" for one-colour
icons, which the page tints by the item's grade or by the colour given after a '#').

The names come from the tables (each icon column with the folder the game puts before it), the
scene files and the fixed pictures of the windows. Run it after adding a table row or a picture,
then `node data/tools/extract_pictures.mjs` to write the SVGs into web/res/."""
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.dirname(HERE)
SETS = {s: set(json.load(open(os.path.join(HERE, 'node_modules', '@iconify-json', s, 'icons.json')))['icons'])
        for s in ('fluent-emoji-flat', 'game-icons')}
missing_icons = set()
unmatched = []


def have(ref):
    s, _, n = ref.partition(':')
    n = n.split('#')[0]
    return n in SETS[s]


def pick(cands, i=0):
    """The i-th (wrapping) of the candidates that exist in their set."""
    ok = [c for c in cands if have(c)]
    for c in cands:
        if not have(c):
            missing_icons.add(c)
    if not ok:
        unmatched.append(cands)
        return cands[0]
    return ok[i % len(ok)]


def table(name):
    with open(os.path.join(DATA, 'tables', name + '.txt'), encoding='utf-8') as f:
        return [line.split('|') for line in f.read().split('\n') if line]


F = lambda *n: ['fluent-emoji-flat:' + x for x in n]
G = lambda *n: ['game-icons:' + x for x in n]

out = {}


def put(name, ref):
    if name in out and out[name] != ref:
        return
    out[name] = ref


# ---- items: one picture each, by what the thing is
ITEMS = {
    'Prop_Wheat': F('sheaf-of-rice'), 'Prop_Corn': F('ear-of-corn'), 'Prop_Rice': F('rice-ball', 'cooked-rice'),
    'Prop_Cotton': F('cloud'), 'Prop_Pearl': F('oyster', 'white-circle'), 'Prop_Potato': F('potato'),
    'Prop_Sugarcane': F('candy'), 'Prop_Carrot': F('carrot'), 'Prop_Tomato': F('tomato'),
    'Prop_Pumpkin': F('jack-o-lantern'), 'Prop_Strawberry': F('strawberry'), 'Prop_Grape': F('grapes'),
    'Prop_Tea': F('leaf-fluttering-in-wind'), 'Prop_Coffee': F('beans'), 'Prop_Ginseng': F('ginger-root', 'herb'),
    'Prop_Mithril': F('gear'), 'Prop_Adamant': F('nut-and-bolt'), 'Prop_StarSand': F('sparkles'),
    'Prop_Fertilizer': F('seedling'), 'Prop_Fertilizer2': F('potted-plant'), 'Prop_Fertilizer3': F('four-leaf-clover'),
    'Prop_Egg': F('egg'), 'Prop_Milk': F('glass-of-milk'), 'Prop_Wool': F('yarn'), 'Prop_Pork': F('bacon'),
    'Prop_Beef': F('cut-of-meat'), 'Prop_Mutton': F('meat-on-bone'), 'Prop_Antler': F('deer'),
    'Prop_Feed': F('basket'), 'Prop_Feed2': F('package', 'basket'), 'Prop_Log': F('wood'),
    'Prop_Stone': F('rock'), 'Prop_Clay': F('amphora'), 'Prop_Sand': F('hourglass-done'),
    'Prop_IronOre': F('chains'), 'Prop_CopperOre': F('3rd-place-medal', 'coin'), 'Prop_SilverOre': F('2nd-place-medal'),
    'Prop_Coal': F('black-circle', 'fire'), 'Prop_Leather': F('running-shirt', 'briefcase'), 'Prop_Silk': F('thread'),
    'Prop_Herb': F('herb'), 'Prop_Lingzhi': F('mushroom'), 'Prop_MagicCrystal': F('crystal-ball'),
    'Prop_FireFlower': F('hibiscus'), 'Prop_StrengthenStone': F('hammer'), 'Prop_StrengthenStone2': F('hammer-and-wrench'),
    'Prop_StrengthenStone3': F('hammer-and-pick'), 'Prop_PracticeBook': F('closed-book'), 'Prop_DragonBlood': F('drop-of-blood'),
    'Prop_LuckyCharm': F('nazar-amulet'), 'Prop_Bone': F('bone'), 'Prop_Fang': F('tooth'),
    'Prop_DragonScale': F('dragon'), 'Prop_EquipScrap': F('wrench'), 'Prop_BeastHeart': F('anatomical-heart'),
    'Prop_AncientScroll': F('scroll'), 'Prop_PhoenixFeather': F('feather'), 'Prop_ElfTear': F('droplet'),
    'Prop_ShadowCrystal': F('new-moon'), 'Prop_ManaEssence': F('magic-wand'), 'Prop_GodIron': F('shield'),
    'Prop_StarterGift': F('wrapped-gift'),
    'Prop_HerbPaste': F('jar', 'herb'), 'Prop_PotionS': F('test-tube'), 'Prop_PotionM': F('alembic'),
    'Prop_PotionL': F('bottle-with-popping-cork'), 'Prop_PotionXL': F('red-heart'), 'Prop_WarmPotion': F('hot-beverage'),
    'Prop_WakePotion': F('alarm-clock'), 'Prop_ArmorBreaker': F('broken-heart'), 'Prop_StonePotion': F('moai'),
    'Prop_SwiftPotion': F('dashing-away'), 'Prop_RagePotion': F('anger-symbol'), 'Prop_GiantPotion': F('flexed-biceps'),
    'Prop_StunBomb': F('bomb'), 'Prop_ExpPotion': F('glowing-star'),
    'Prop_Plank': F('carpentry-saw', 'wood'), 'Prop_Brick': F('brick'), 'Prop_Glass': F('window'),
    'Prop_Marble': F('classical-building'), 'Prop_GlazedTile': F('japanese-castle'), 'Prop_SilkCloth': F('kimono'),
    'Food_Mantou': F('fortune-cookie', 'dumpling'), 'Food_Bread': F('bread'), 'Food_Rice': F('rice-cracker', 'cooked-rice'),
    'Food_CornCake': F('flatbread'), 'Food_TomatoEgg': F('cooking'), 'Food_Mash': F('butter', 'potato'),
    'Food_PumpkinPorridge': F('bowl-with-spoon'), 'Food_Cake': F('shortcake'), 'Food_BoiledEgg': F('hatching-chick', 'egg'),
    'Food_Cereal': F('spoon', 'bowl-with-spoon'), 'Food_Drumstick': F('poultry-leg'), 'Food_BraisedPork': F('pot-of-food'),
    'Food_GrilledFish': F('fish-cake-with-swirl'), 'Food_FishSoup': F('steaming-bowl'), 'Food_Steak': F('fork-and-knife-with-plate', 'cut-of-meat'),
    'Food_Kebab': F('oden', 'stuffed-flatbread'), 'Food_GrapeJuice': F('wine-glass'), 'Food_Salad': F('green-salad'),
    'Food_Dumpling': F('dumpling'), 'Food_Bun': F('moon-cake', 'pretzel'), 'Food_Coffee': F('teapot', 'hot-beverage'),
    'Food_MilkTea': F('bubble-tea'), 'Food_Sushi': F('sushi'), 'Food_CarrotJuice': F('cup-with-straw'),
    'Food_GinsengSoup': F('shallow-pan-of-food'), 'Food_Seafood': F('lobster'), 'Food_Feast': F('bento-box'),
    'Prop_StaminaPotion': F('battery'), 'Prop_Gold': F('coin'), 'Prop_Diamond': F('gem-stone'),
    'Prop_Exp': F('star'), 'Prop_Stamina': F('high-voltage'),
}
FISH = F('fish', 'tropical-fish', 'blowfish', 'shrimp', 'crab', 'lobster', 'squid', 'octopus', 'shark', 'whale',
         'spouting-whale', 'dolphin', 'seal', 'spiral-shell', 'coral', 'jellyfish', 'oyster', 'water-wave',
         'fishing-pole', 'otter', 'turtle', 'fish-cake-with-swirl', 'sushi', 'fried-shrimp')
# Taken before the other items so two items never share a picture when a different one is free.
used = set()


def item_picture(icon, name):
    if icon.startswith('Fish_'):
        return pick(FISH, int(icon[5:]) - 4501)
    if icon in ITEMS:
        return pick(ITEMS[icon])
    raise SystemExit(f'no picture chosen for the item icon {icon} ({name}): add it to ITEMS')


# ---- equipment: the slot decides the icon; the grade tints it
SLOT = {
    '武器': {'剑': G('broadsword', 'sword-brandish', 'katana', 'two-handed-sword', 'bloody-sword', 'crystal-wand'),
             '杖': G('wizard-staff', 'crystal-wand', 'orb-wand', 'lunar-wand', 'fairy-wand'),
             '弓': G('pocket-bow', 'high-shot', 'bow-arrow', 'crossbow')},
    '裤子': G('trousers', 'armored-pants', 'leg-armor'),
    '手套': G('gloves', 'mailed-fist', 'gauntlet', 'fist'),
    '头盔': G('visored-helm', 'crested-helmet', 'wizard-face', 'hood', 'brutal-helm', 'closed-barbute'),
    '鞋子': G('boots', 'leg-armor', 'metal-boot', 'walking-boot'),
    '衣服': G('breastplate', 'robe', 'leather-vest', 'chest-armor', 'scale-mail', 'mail-shirt'),
}


def equip_picture(eid, name, slot):
    rule = SLOT[slot]
    if isinstance(rule, dict):
        for k, cands in rule.items():
            if k in name:
                return pick(cands, eid // 14)
        return pick(G('broadsword'))
    return pick(rule, eid % 100)


# ---- gems: one shape per level, in the gem's own colour
GEM = {'Red': '#e53935', 'Yellow': '#f9a825', 'Blue': '#1e88e5', 'Green': '#43a047'}
GEM_SHAPES = G('cut-diamond', 'gem-pendant', 'diamond-hard', 'crystal-growth', 'crystal-cluster', 'crystal-bars', 'crown-coin')


def gem_picture(icon):
    m = re.fullmatch(r'Gem_(\w+)_(\d+)', icon)
    return pick(GEM_SHAPES, int(m.group(2)) - 1) + GEM[m.group(1)]


# ---- skills: by the word in the name; tinted by what the skill does
SKILL_WORDS = [
    (('治', '疗', '愈', '抚慰', '复苏', '圣泉', '回春', '祝福', '救'), '#2e7d32', G('healing', 'health-normal', 'heart-plus', 'caduceus', 'herbs-bundle')),
    (('守护', '护盾', '壁', '铁', '坚'), '#546e7a', G('shield-reflect', 'checked-shield', 'bordered-shield', 'shield-bounces')),
    (('战吼', '怒', '狂', '鼓舞', '士气', '激'), '#ef6c00', G('shouting', 'muscle-up', 'upgrade', 'rally-the-troops')),
    (('诅咒', '虚弱', '衰', '腐蚀', '削'), '#6a1b9a', G('cursed-star', 'broken-shield', 'despair', 'death-juice')),
    (('雷', '电', '闪'), '#fbc02d', G('lightning-arc', 'lightning-branches', 'bolt-spell-cast', 'lightning-storm', 'electric')),
    (('冰', '寒', '霜', '雪'), '#0288d1', G('ice-bolt', 'frozen-orb', 'ice-spear', 'snowflake-2', 'ice-spell-cast')),
    (('火', '焰', '炎', '热', '灼', '陨石', '爆炸'), '#e64a19', G('fireball', 'flame', 'fire-ray', 'fire-spell-cast', 'meteor-impact')),
    (('毒',), '#558b2f', G('poison-bottle', 'poison-gas', 'dripping-blade', 'snake-bite')),
    (('暗', '影', '冥', '亡灵', '死', '骷髅', '魂', '恶灵', '深渊', '血'), '#4a148c', G('death-zone', 'haunting', 'spectre', 'skull-crossed-bones', 'evil-book', 'bleeding-wound')),
    (('光', '圣', '神', '星', '虹', '天'), '#f9a825', G('sun-radiations', 'sunbeams', 'star-swirl', 'glowing-hands', 'holy-symbol', 'rainbow-star')),
    (('箭',), '#6d4c41', G('arrow-flights', 'high-shot', 'arrow-cluster', 'striking-arrows', 'arrows-shield', 'target-arrows')),
    (('炮', '弹', '榴'), '#37474f', G('cannon', 'cannon-ball', 'cannon-shot', 'bombing-run', 'grenade')),
    (('锤', '打'), '#5d4037', G('thor-hammer', 'war-pick', 'flat-hammer', 'gavel', 'hammer-drop')),
    (('拳',), '#c62828', G('punch', 'fist', 'punch-blast', 'mailed-fist')),
    (('爪', '咬', '牙', '撕'), '#8d6e63', G('claw-slashes', 'fangs', 'sharp-lips', 'wolf-head', 'claws')),
    (('刺', '枪', '矛'), '#455a64', G('spear-hook', 'stiletto', 'barbed-spear', 'trident', 'pierced-body')),
    (('斩', '剑', '劈', '砍', '刃', '击'), '#b71c1c', G('sword-slice', 'crossed-swords', 'sword-wound', 'sword-spin', 'spinning-sword', 'bloody-sword', 'saber-slash')),
    (('球', '魔', '法', '术', '灵', '牌', '光束', '激光'), '#3949ab', G('magic-swirl', 'crystal-ball', 'orb-direction', 'magic-palm', 'card-joker', 'laser-blast')),
    (('风', '旋', '浪', '海', '水', '漩涡', '喷涌'), '#00838f', G('whirlwind', 'tornado', 'wave-crest', 'water-splash', 'vortex')),
    (('地', '山', '石', '树', '森林', '自然'), '#6d4c41', G('earth-spit', 'stone-pile', 'oak', 'falling-rocks', 'tree-branch')),
    (('龙', '牛', '虎', '鸟'), '#bf360c', G('dragon-head', 'bull', 'tiger-head', 'eagle-emblem', 'dragon-breath')),
]


def skill_picture(sid, name):
    for words, colour, cands in SKILL_WORDS:
        if any(w in name for w in words):
            return pick(cands, sid) + colour
    return pick(G('sword-spin', 'magic-swirl', 'fist', 'star-swirl'), sid) + '#455a64'


BUFFS = {'Buff_Regen': 'game-icons:heart-plus#2e7d32', 'Buff_AttackUp': 'game-icons:sword-clash#ef6c00',
         'Buff_DefenseUp': 'game-icons:checked-shield#1565c0', 'Buff_Bleed': 'game-icons:bleeding-wound#c62828',
         'Buff_ArmorCrack': 'game-icons:broken-shield#6d4c41', 'Buff_Burn': 'game-icons:flame#e64a19',
         'Buff_Cold': 'game-icons:snowflake-2#0288d1', 'Buff_Fear': 'game-icons:terror#6a1b9a',
         'Buff_Stun': 'game-icons:knockout#fbc02d'}

# ---- heroes: a person each
HEROES = {
    '001': 'person-fencing', '002': 'person-mage', '003': 'person-with-crown', '004': 'ninja', '005': 'man-superhero',
    '006': 'woman-elf', '101': 'woman-mage', '102': 'man-mage', '103': 'man-beard', '104': 'bow-and-arrow',
    '105': 'person-superhero', '106': 'man-vampire', '107': 'man-elf', '108': 'pirate-flag', '109': 'man-mechanic',
    '110': 'dragon-face', '111': 'man-guard', '112': 'cowboy-hat-face', '113': 'woman-technologist', '114': 'man-wearing-turban',
    '115': 'detective', '116': 'man-in-lotus-position', '117': 'woman-health-worker', '118': 'woman-guard',
    '119': 'horse-racing', '120': 'man-singer', '121': 'man-factory-worker', '201': 'man-farmer',
    '202': 'person-bald', '203': 'man-student', '204': 'man-construction-worker', '205': 'woman-factory-worker',
    '206': 'woman-with-headscarf', '207': 'woman-superhero', '208': 'guard', '209': 'man-walking', '210': 'man-pilot',
}
HERO_FALLBACK = F('person', 'man', 'woman', 'older-person', 'person-blonde-hair', 'man-red-hair', 'woman-curly-hair')

# ---- enemies: a creature each, by the word in the name
MONSTER_WORDS = [
    ('史莱姆', 'alien-monster'), ('狼', 'wolf'), ('蘑菇', 'mushroom'), ('哥布林萨满', 'man-genie'),
    ('哥布林大王', 'ogre'), ('哥布林', 'goblin'), ('骷髅弓', 'skull-and-crossbones'), ('骷髅将', 'crossed-swords'), ('骷髅', 'skull'),
    ('蜥蜴', 'lizard'), ('树', 'evergreen-tree'), ('山贼头', 'pirate-flag'), ('山贼', 'woman-detective'),
    ('亡灵', 'man-zombie'), ('石像', 'moai'), ('巨狼', 'fox'), ('蝎', 'scorpion'), ('海妖', 'woman-fairy'),
    ('深海巨妖', 'octopus'), ('雷鸟', 'eagle'), ('狮鹫', 'owl'), ('刺客', 'ninja'), ('岩石巨人', 'rock'),
    ('石心', 'mountain'), ('堕落骑士', 'man-vampire'), ('黑暗骑士', 'horse-face'), ('女妖', 'woman-vampire'),
    ('幼龙', 'sauropod'), ('骨龙', 'bone'), ('冰龙', 'snowflake'), ('远古巨龙', 'dragon'), ('恶魔', 'smiling-face-with-horns'),
    ('主教', 'angry-face-with-horns'), ('堕落天使', 'baby-angel'), ('天使', 'person-fairy'), ('魔王', 'ogre'),
    ('蝙蝠', 'bat'), ('傀儡', 'robot'), ('僵尸', 'person-zombie'), ('蜘蛛', 'spider'), ('蠕虫', 'worm'), ('熔岩', 'volcano'),
    ('宝石', 'gem-stone'), ('矿灵', 'ghost'), ('鼠', 'rat'), ('魔像', 'moai'), ('狱卒', 'police-officer'),
    ('刑罚', 'axe'), ('巫师', 'man-mage'), ('典狱', 'man-judge'), ('火焰小鬼', 'fire'), ('巨兽', 't-rex'),
    ('炎术', 'woman-mage'), ('炎魔', 'troll'), ('巫妖', 'woman-zombie'), ('游魂', 'ghost'),
    ('龙人战', 'dragon-face'), ('龙人祭', 'crystal-ball'), ('龙人射', 'bow-and-arrow'), ('神殿', 'shinto-shrine'),
    ('审判', 'balance-scale'), ('神王', 'crown'), ('巨鳄', 'crocodile'), ('女巫', 'woman-mage'), ('杂兵', 'man-genie'),
]


MONSTER_SPARE = F('fox', 'hyena', 'dog-face', 'lion', 'tiger', 'bear', 'boar', 'gorilla', 'mammoth', 'bison', 'rhinoceros',
                  'hippopotamus', 'snake', 'dragon-face', 'bug', 'beetle', 'cockroach', 'mosquito', 'fly', 'microbe',
                  'clown-face', 'japanese-ogre', 'alien', 'robot', 'jack-o-lantern', 'spider-web', 'fire', 'cyclone')
monsters_used = set()


def monster_picture(name, i):
    ref = None
    for w, icon in MONSTER_WORDS:
        if w in name and have('fluent-emoji-flat:' + icon):
            ref = 'fluent-emoji-flat:' + icon
            break
    # A second creature of the same kind takes a spare picture, so no two enemies look alike.
    if ref is None or ref in monsters_used:
        spare = [c for c in MONSTER_SPARE if have(c) and c not in monsters_used]
        ref = spare[0] if spare else (ref or pick(MONSTER_SPARE, i))
    monsters_used.add(ref)
    return ref


def main():
    # items and everything shown with the item folder (rewards name equipment and gems too)
    equip_ref = {}
    for r in table('EquipData'):
        ref = equip_picture(int(r[0]), r[2], r[3])
        equip_ref[r[1]] = ref
        put('Icon/Equip_Icon/' + r[1], ref)
    gem_ref = {}
    for r in table('GemsData'):
        gem_ref[r[1]] = gem_picture(r[1])
        put('Icon/Gem_Icon/' + r[1], gem_ref[r[1]])
    item_ref = {}
    for r in table('KnapsackData'):
        item_ref[r[1]] = item_picture(r[1], r[2])
    for r in table('RewardData'):
        icon = r[1]
        ref = item_ref.get(icon) or equip_ref.get(icon) or gem_ref.get(icon) or (pick(F('world-map')) if icon == 'TreasureMap' else None)
        if ref is None:
            raise SystemExit(f'RewardData: no picture for {icon}')
        item_ref.setdefault(icon, ref)
    for icon, ref in item_ref.items():
        put('Icon/Knapsack_Icon/' + icon, ref)
    for r in table('TreasureMapData'):
        put('Icon/TreasureMap_Icon/' + r[1], pick(F('world-map')))
    for r in table('SkillData'):
        put('Icon/Skill_Icon/' + r[1], skill_picture(int(r[0]), r[2]))
        put('All_Prefeb/Effect_Prefeb/' + r[2], skill_picture(int(r[0]), r[2]))
    for r in table('BuffData'):
        put('Icon/Buff_Icon/' + r[1], BUFFS[r[1]])
    for i, r in enumerate(table('StaffData')):
        key = r[1].split('_')[-1]
        ref = 'fluent-emoji-flat:' + HEROES.get(key, '')
        if not have(ref):
            missing_icons.add(ref)
            ref = pick(HERO_FALLBACK, i)
        for folder in ('Icon/Staff_Icon/', 'AllTextrue/Staff_T/', 'All_Prefeb/Staff_Prefeb/'):
            put(folder + r[1], ref)
    for r in table('StaffChipData'):
        # A shard shows its hero's picture; the page draws it smaller, as a piece.
        hero = 'Staff_' + r[1].split('_')[-1]
        put('AllTextrue/StaffChip_T/' + r[1], out.get('Icon/Staff_Icon/' + hero) or pick(F('puzzle-piece')))
    for i, r in enumerate(table('EnemyStaffData')):
        put('All_Prefeb/Staff_Prefeb/Monster_Prefeb/' + r[1], monster_picture(r[2], i))
    for name in ('BuildPrefabData', 'BuildData'):
        col = 3
        for r in table(name):
            put('Build/' + r[col], building_picture(r[col]))
    for r in table('StageData'):
        put('All_Prefeb/Scence_Prefeb/' + r[2], scene_picture(r[2]))
    for r in table('ZoneData'):
        put('All_Prefeb/Scence_Prefeb/' + r[2], scene_picture(r[2]))
        put('Icon/Zone_Icon/' + r[1], out['All_Prefeb/Scence_Prefeb/' + r[2]])
    # A zone monster and a wanted target show the figure of their enemy (Zone_Monster_1201 → Monster_1201).
    for name, folder in (('MonsterData', 'Icon/Monster_Icon/'), ('ArrestData', 'Icon/Arrest_Icon/')):
        for r in table(name):
            figure = 'All_Prefeb/Staff_Prefeb/Monster_Prefeb/Monster_' + r[1].split('_')[-1]
            put(folder + r[1], out.get(figure) or pick(F('alien-monster')))
    scenes()
    for name, ref in FIXED.items():
        put(name, pick(ref) if isinstance(ref, list) else ref)
    if unmatched:
        raise SystemExit('no candidate exists: ' + ' '.join(c[0] for c in unmatched))
    if missing_icons:
        print('not in the sets (a later candidate was taken):', ' '.join(sorted(missing_icons)), file=sys.stderr)
    path = os.path.join(DATA, 'pictures.json')
    with open(path, 'w', encoding='utf-8') as f:
        json.dump(dict(sorted(out.items())), f, ensure_ascii=False, indent=0)
        f.write('\n')
    print(f'{path}: {len(out)} pictures, {len(set(v.split("#")[0] for v in out.values()))} icons')


BUILDINGS = {
    'Build_WheatField': 'sheaf-of-rice', 'Build_CornField': 'ear-of-corn', 'Build_PaddyField': 'rice-ball',
    'Build_VegetableGarden': 'leafy-green', 'Build_Orchard': 'red-apple', 'Build_CashCrop': 'sunflower',
    'Build_TeaGarden': 'teacup-without-handle', 'Build_HerbGarden': 'herb', 'Build_ChickenFarm': 'chicken',
    'Build_DairyFarm': 'cow', 'Build_PigFarm': 'pig', 'Build_SheepFarm': 'ewe', 'Build_CattleFarm': 'ox',
    'Build_DeerPark': 'deer', 'Build_Tent': 'camping', 'Build_Homestay': 'house-with-garden',
    'Build_Hotel': 'hotel', 'Build_Courtyard': 'japanese-castle', 'Build_Villa': 'castle',
}


def building_picture(icon):
    ref = 'fluent-emoji-flat:' + BUILDINGS.get(icon, '')
    if not have(ref):
        raise SystemExit(f'no building picture for {icon}')
    return ref


SCENES = {'Grassland': 'national-park', 'Forest': 'evergreen-tree', 'Volcano': 'volcano', 'Desert': 'desert',
          'Snow': 'snow-capped-mountain', 'Sea': 'water-wave', 'Cave': 'rock', 'Castle': 'castle',
          'Swamp': 'fog', 'Mountain': 'mountain', 'Sky': 'cloud', 'Ruins': 'derelict-house'}


def scene_picture(name):
    for k, v in SCENES.items():
        if k.lower() in name.lower():
            return pick(F(v, 'national-park'))
    return pick(F('sunrise-over-mountains'))


# Pictures the scene files name, by their last part.
SCENE_PICTURES = {
    'Npc/Task_NPC': 'scroll', 'Npc/SaveGame_NPC': 'floppy-disk', 'Npc/CDkey_NPC': 'ticket',
    'Npc/Gem_NPC': 'gem-stone', 'Npc/Forging': 'hammer-and-pick', 'Npc/Practice_NPC': 'martial-arts-uniform',
    'Npc/Factory_NPC': 'factory', 'Npc/Zone': 'door', 'Npc/Mining_NPC': 'pick', 'Npc/Ad_NPC': 'loudspeaker',
    'Npc/King': 'crown', 'Npc/SpaceShip': 'airplane', 'Npc/Marke_Potion': 'test-tube', 'Npc/Marke_Meat': 'cut-of-meat',
    'Npc/Marke_Grain': 'sheaf-of-rice', 'Npc/Marke_Goods': 'shopping-bags', 'Npc/Marke_Gem': 'ring',
    'Land/Ground': 'seedling', 'Land/BoughtMark': 'check-mark-button', 'Land/SelectMark': 'round-pushpin',
    'Zone/TransferDoor': 'cyclone', 'TreasureMap/MapBg': 'world-map',
    'Scene/KingCity': 'cityscape', 'Scene/WorldMap': 'world-map', 'Scene/Zone': 'classical-building',
    'Scene/MineCave': 'rock', 'Scene/Marke': 'convenience-store', 'Scene/Fight': 'crossed-swords', 'Scene/Farm': 'tractor',
}
STAGE_MARKERS = F('alien-monster', 'wolf', 'mushroom', 'goblin', 'skull', 'lizard', 'evergreen-tree',
                  'ninja', 'moai', 'fire', 'snowflake', 'scorpion', 'eagle', 'dagger', 'rock',
                  'shield', 'deciduous-tree', 'woman-vampire', 'dragon', 'smiling-face-with-horns')


def scenes():
    names = set()

    def walk(x):
        if isinstance(x, dict):
            for k, v in x.items():
                if k in ('image', 'background', 'picture', 'mark', 'select') and isinstance(v, str) and v:
                    names.add(v)
                else:
                    walk(v)
        elif isinstance(x, list):
            for v in x:
                walk(v)
    for fn in sorted(os.listdir(os.path.join(DATA, 'scenes'))):
        if fn.endswith('.json'):
            walk(json.load(open(os.path.join(DATA, 'scenes', fn), encoding='utf-8')))
    for n in sorted(names):
        if n in SCENE_PICTURES:
            put(n, pick(F(SCENE_PICTURES[n], 'white-question-mark')))
        elif n.startswith('WorldMap/Stage_'):
            put(n, pick(STAGE_MARKERS, int(n.split('_')[-1]) - 1))
        else:
            raise SystemExit(f'scenes: no picture chosen for {n}: add it to SCENE_PICTURES')


MENU = {'ForgingFurnaceBtn': 'hammer-and-wrench', 'ShopMallBtn': 'shopping-cart', 'KnapsackBtn': 'backpack',
        'TreasureMapBtn': 'world-map', 'TaskBtn': 'scroll', 'ViewCardBtn': 'people-hugging', 'FightGroupBtn': 'crossed-swords',
        'GameSetBtn': 'gear', 'Recruit_Btn': 'tent', 'RecruitBtn': 'tent', 'LuckySpin_Btn': 'ferris-wheel',
        'GetFish_Btn': 'fishing-pole', 'Arrest_Btn': 'police-car-light', 'Equip_Btn': 'shield', 'Gem_Btn': 'gem-stone'}
FIXED = {
    **{'AllTextrue/Menu_T/' + k: F(v) for k, v in MENU.items()},
    'AllTextrue/Other_T/AddStaff_UI': F('plus'), 'AllTextrue/Other_T/Age_8': F('keycap-8'),
    'AllTextrue/Other_T/ChangeStaff_UI': F('counterclockwise-arrows-button'), 'AllTextrue/Other_T/Lock_UI': F('locked'),
    'AllTextrue/Other_T/MenuClose_UI': F('hamburger', 'card-index-dividers'), 'AllTextrue/Other_T/MenuOpen_UI': F('cross-mark'),
    'AllTextrue/Other_T/TaskFinish_UI': F('check-mark-button'),
    'AllTextrue/Other_T/Star': F('star'), 'AllTextrue/Other_T/Complete': F('check-mark-button'),
    'TreasureMap/Hint': F('round-pushpin'), 'TreasureMap/Pickaxe': F('pick'),
    'All_Prefeb/Effect_Prefeb/锻造': 'game-icons:anvil-impact#ef6c00', 'Icon/Other_Icon/Add_Equip': F('plus'),
    'AllTextrue/Fight_T/Critical': F('collision'), 'AllTextrue/Fight_T/Death': F('skull'),
    'AllTextrue/Fight_T/Hint': F('droplet'), 'AllTextrue/Fight_T/SelectTrans': F('bullseye'),
    'AllTextrue/Fight_T/Type_Boss': F('crown'), 'AllTextrue/Fight_T/Type_Clear': F('crossed-swords'),
    'AllTextrue/Fight_T/Type_Elite': F('glowing-star'), 'AllTextrue/Fight_T/Victory': F('trophy'),
    'All_Prefeb/Effect_Prefeb/Stun': 'game-icons:knockout#fbc02d',
    'All_Prefeb/Effect_Prefeb/复活': 'game-icons:angel-outfit#f9a825', 'All_Prefeb/Effect_Prefeb/治疗': 'game-icons:healing#2e7d32',
    'All_Prefeb/Effect_Prefeb/削弱': 'game-icons:despair#6a1b9a', 'All_Prefeb/Effect_Prefeb/强化': 'game-icons:upgrade#ef6c00',
    'All_Prefeb/Effect_Prefeb/防御提升': 'game-icons:checked-shield#1565c0', 'All_Prefeb/Effect_Prefeb/碎甲': 'game-icons:broken-shield#6d4c41',
    # grade frames are drawn by the page itself from their names; these pictures stand in for the empty ones
    'Icon/Other_Icon/An_Wuqi': 'game-icons:broadsword#9e9e9e', 'Icon/Other_Icon/An_Yifu': 'game-icons:breastplate#9e9e9e',
    'Icon/Other_Icon/An_Xiezi': 'game-icons:boots#9e9e9e', 'Icon/Other_Icon/An_Toukui': 'game-icons:visored-helm#9e9e9e',
    'Icon/Other_Icon/An_Kuzi': 'game-icons:trousers#9e9e9e', 'Icon/Other_Icon/An_Shoutao': 'game-icons:gloves#9e9e9e',
    'Icon/Other_Icon/C_Gem_K': 'game-icons:cut-diamond#bdbdbd',
}

if __name__ == '__main__':
    main()
