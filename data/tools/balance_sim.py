#!/usr/bin/env python3
"""A rough battle simulator over the generated tables, for rebalancing.

It is not the game's battle: units only use normal attacks (with crits), targets are random,
there are no skills, buffs or items. It answers "about how often does a party of these heroes,
at this level and with gear of its tier, beat this stage at this player level?".

    python3 data/tools/balance_sim.py            # the standard checkpoints of docs/economy.md
"""
import os
import random
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate_tables as T  # noqa: E402

GROWTH = {1: 1.1, 2: 1.2, 3: 1.4, 4: 1.7, 5: 2.0}
MAGIC = {"魔法攻击", "魔法穿透攻击"}


def hero(hid, level, quality_roll=0.7, strengthen=0, practice=0, stars=0):
    row = next(r for r in T.HERO_ROWS if r[0] == hid)
    base = row[3:11]
    m = GROWTH[row[13]]
    hp, atk, matk, de, mde, spd = [base[i] + (level - 1) * int(base[i] * m) for i in range(6)]
    hit, hd = base[6], base[7]
    kind = T.SKILL[row[11]][4]
    magic = kind in MAGIC
    # free points: 5 a level, all on the main attribute
    pts = 5 * (level - 1)
    if magic:
        matk += 2 * pts
        mde += pts
    else:
        atk += 2 * pts
        de += pts
    # one piece per slot from the highest tier the hero can wear, middle piece of the tier
    tier = min(6, level // 10)
    g = max(1, min(level, T.TIER_GRADES[tier][1]))
    for slot_no, _b, stype, _n in T.SLOTS:
        kind_ix = 1 if (stype == "武器" and magic) else 0
        v = T.slot_values(stype, kind_ix, g)
        f = quality_roll * (1 + 0.2 * strengthen)
        hp += int(v[0] * f)
        atk += int(v[1] * f)
        matk += int(v[2] * f)
        de += int(v[3] * f)
        mde += int(v[4] * f)
        spd += int(v[5] * f)
        hit += int(v[6] * f)
        hd += int(v[7] * f)
    atk += 30 * practice + 200 * stars
    matk += 30 * practice + 200 * stars
    de += 15 * practice + 100 * stars
    mde += 15 * practice + 100 * stars
    hp += 150 * practice + 400 * stars
    spd += 60 * stars
    return dict(name=row[2], hp=hp, atk=atk, matk=matk, de=de, mde=mde, spd=spd, hit=hit, hd=hd, magic=magic)


RANK = {"Boss": 3, "Elite": 2, "Clear": 1}


def enemies(stage_id, level, scene, factor=1):
    st = T.STAGE[stage_id]
    out = []
    for entry in st[3].split("-"):
        rank, eid, _x, _y = entry.split("*")
        e = next(r for r in T.enemy_rows() if r[0] == int(eid))
        R = e[3:9]
        M = RANK[rank]
        if scene == "世界地图":
            r = random.uniform(0.8, 2.5) if level <= 59 else random.uniform(1, 8)
            vals = [int(level * v * 0.5) for v in R] if level <= 10 else [int(r * level * v * M) for v in R]
            hit = random.randrange(0, 300 if level < 60 else 500)
        elif scene == "副本":
            r = random.uniform(1, 2)
            vals = [int(r * level * factor * v * M) for v in R]
            hit = random.randrange(0, 700)
        elif scene == "通缉令":
            r = random.uniform(0.8, 2.0)
            vals = [int(r * level * factor * v * M) for v in R]
            hit = random.randrange(0, 500)
        else:  # mine cave, factor = layer
            B = factor * M
            add = [200 * B, 100 * B, 100 * B, 50 * B, 50 * B, 2 * B]
            vals = [level * R[i] + add[i] for i in range(6)]
            hit = random.randrange(0, 500)
        hp, atk, matk, de, mde, spd = vals
        kind = T.SKILL[e[11]][4]
        out.append(dict(name=e[2], hp=hp, atk=atk, matk=matk, de=de, mde=mde, spd=spd, hit=hit, hd=200,
                        magic=kind in MAGIC))
    return out


def strike(a, t):
    if a["magic"]:
        return max(1, a["matk"] - t["mde"])
    v = a["atk"]
    if random.randrange(1, 1001) <= a["hit"]:
        v = int(v * a["hd"] / 100)
    return max(1, v - t["de"])


def fight(party, foes):
    party = [dict(u) for u in party]
    foes = [dict(u) for u in foes]
    for rnd in range(30):
        order = sorted([(u, foes) for u in party] + [(u, party) for u in foes], key=lambda p: -p[0]["spd"])
        for u, other in order:
            if u["hp"] <= 0:
                continue
            alive = [t for t in other if t["hp"] > 0]
            if not alive:
                break
            t = random.choice(alive)
            t["hp"] -= strike(u, t)
        if not any(u["hp"] > 0 for u in foes):
            return True
        if not any(u["hp"] > 0 for u in party):
            return False
    return False


def win_rate(party, stage, level, scene, factor=1, n=300):
    random.seed(stage * 1000 + level)
    return sum(fight(party, enemies(stage, level, scene, factor)) for _ in range(n)) / n


STARTERS = [(210, {}), (207, {}), (206, {})]
MID = [110, 104, 113, 111, 210]
SIX = [110, 104, 101, 105, 103, 113]
TOP = [1, 5, 110, 104, 101, 105]


def team(ids, level, **extra):
    return [(h, level, extra) for h in ids]


CHECKPOINTS = [
    # (what, party [(hero id, hero level, extra)], stage, player level, scene, factor)
    ("1级 教学战：侍卫罗兰1级，新手装备，风铃草原", [(210, 1, {})], 40001, 1, "世界地图", 1),
    ("10级：侍卫和弓箭手8级，蘑菇谷", team([210, 207], 8), 40004, 10, "世界地图", 1),
    ("11级：三名9级普通英雄，荒石丘陵", team([210, 207, 206], 9), 40007, 11, "世界地图", 1),
    ("11级：同一队，骷髅墓地（首领）", team([210, 207, 206], 9), 40010, 11, "世界地图", 1),
    ("15级：四名13级英雄，沼泽泥潭", team([210, 207, 206, 112], 13), 40009, 15, "世界地图", 1),
    ("20级：四名17级英雄，冰霜峡谷", team([210, 112, 113, 111], 17), 40012, 20, "世界地图", 1),
    ("20级：同一队，矿洞第5层", team([210, 112, 113, 111], 17), 45011, 20, "无尽矿洞", 5),
    ("20级：同一队，悬赏难度1", team([210, 112, 113, 111], 17), 47001, 20, "通缉令", 1),
    ("29级：五名25级英雄，矿洞第20层", team(MID, 25, strengthen=3), 45022, 29, "无尽矿洞", 20),
    ("30级：五名26级英雄，暗影密林", team(MID, 26, strengthen=3), 40016, 30, "世界地图", 1),
    ("30级：同一队，幽暗地牢首领", team(MID, 26, strengthen=4), 46103, 30, "副本", 1),
    ("35级：六名30级英雄，矿洞第30层", team(SIX, 30, strengthen=4, practice=3), 45022, 35, "无尽矿洞", 30),
    ("35级：同一队，悬赏难度3", team(SIX, 30, strengthen=4), 47005, 35, "通缉令", 3),
    ("40级：六名35级英雄，烈焰熔炉首领", team(SIX, 35, strengthen=5, practice=5), 46204, 40, "副本", 2),
    ("50级：六名43级英雄，冰封王座首领", team(TOP, 43, strengthen=6, practice=12, stars=2), 46304, 50, "副本", 3),
    ("50级：同一队，悬赏难度5", team(TOP, 43, strengthen=6, practice=12, stars=2), 47010, 50, "通缉令", 5),
    ("55级：六名48级英雄，天空之门", team(TOP, 48, strengthen=6, practice=15, stars=3), 40020, 55, "世界地图", 1),
    ("60级：六名51级英雄，龙之巢穴首领", team(TOP, 51, strengthen=8, practice=20, stars=3), 46405, 60, "副本", 4),
    ("60级：六名55级满星英雄，天空神殿首领", team(TOP, 55, strengthen=10, practice=25, stars=5), 46505, 60, "副本", 5),
    ("60级：同一队，矿洞第100层", team(TOP, 55, strengthen=10, practice=25, stars=5), 45025, 60, "无尽矿洞", 100),
    ("60级：同一队，世界地图巨人之脊（60级敌人再翻倍）", team(TOP, 55, strengthen=10, practice=25, stars=5), 40017, 60, "世界地图", 1),
]


def main():
    for what, party, stage, level, scene, factor in CHECKPOINTS:
        units = [hero(h, lv, **extra) for h, lv, extra in party]
        print(f"{win_rate(units, stage, level, scene, factor, n=200):5.0%}  {what}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
