#!/usr/bin/env python3
"""Writes the authored scene and window data into data/scenes/ (see data/scenes/README.md).

Run from anywhere:  python3 data/tools/generate_scenes.py
The market stalls and the world-map markers come from the same lists as the tables
(generate_tables.py), so the two never disagree.
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True
import generate_tables as T  # noqa: E402

SCENES = os.path.normpath(os.path.join(HERE, "..", "scenes"))


def obj(id_, tag, label, x, y, w, h, image, z=1, data=None):
    o = {"id": id_, "tag": tag, "label": label, "x": x, "y": y, "w": w, "h": h, "image": image, "z": z}
    if data is not None:
        o["data"] = data
    return o


def areas():
    # king city: a 3 x 4 grid of buildings between the status bar (top 2.5) and the menu row
    # (bottom 2.5) of the 10 x 17.5 view; the space ship takes two cells of the bottom row
    city = [
        obj("task_npc", "Task_NPC", "任务使者", -3.2, 4.6, 2.2, 2.2, "Npc/Task_NPC"),
        obj("save_npc", "SaveGame_NPC", "保存游戏", 0.0, 4.6, 2.2, 2.2, "Npc/SaveGame_NPC"),
        obj("cdkey_npc", "CDkey_NPC", "礼包兑换", 3.2, 4.6, 2.2, 2.2, "Npc/CDkey_NPC"),
        obj("gem_npc", "Gem_NPC", "宝石镶嵌", -3.2, 1.6, 2.2, 2.2, "Npc/Gem_NPC"),
        obj("forging", "Forging", "锻造炉", 0.0, 1.6, 2.2, 2.2, "Npc/Forging"),
        obj("practice_npc", "Practice_NPC", "修炼馆", 3.2, 1.6, 2.2, 2.2, "Npc/Practice_NPC"),
        obj("factory_npc", "Factory_NPC", "加工厂", -3.2, -1.4, 2.2, 2.2, "Npc/Factory_NPC"),
        obj("zone", "Zone", "副本入口", 0.0, -1.4, 2.2, 2.2, "Npc/Zone"),
        obj("mining_npc", "Mining_NPC", "矿洞守卫", 3.2, -1.4, 2.2, 2.2, "Npc/Mining_NPC"),
        obj("ad_npc", "Ad_NPC", "福利广告", -3.2, -4.4, 2.2, 2.2, "Npc/Ad_NPC"),
        obj("space_ship", "SpaceShip", "飞船", 1.6, -4.4, 5.4, 2.2, "Npc/SpaceShip"),
    ]
    land = [obj("king", "King", "返回王城", 0.0, -5.3, 3.0, 1.4, "Npc/King", 2)]
    stall_pos = [(-3.0, 3.8), (3.0, 3.8), (-3.0, 0.0), (3.0, 0.0), (0.0, -3.8)]
    stall_img = ["Npc/Marke_Grain", "Npc/Marke_Meat", "Npc/Marke_Potion", "Npc/Marke_Goods", "Npc/Marke_Gem"]
    market = []
    for n, s in enumerate(T.MARKET_STALL_DATA):
        x, y = stall_pos[n]
        market.append(obj(f"marke_npc_{n + 1}", "Mark_NPC", s["MarkeNpcName"], x, y, 2.4, 2.4, stall_img[n], 1,
                          {"MarkeNpcName": s["MarkeNpcName"]}))
    # world map: the view is dragged between x = -50 and -32 around the camera at -41, so the
    # markers spread over relative x -13..13 along a winding road
    world = []
    n_entries = len(T.WORLDMAP_ROWS)
    for i, row in enumerate(T.WORLDMAP_ROWS):
        wid, name = row[0], row[1]
        x = round(-13 + i * 26 / (n_entries - 1), 2)
        y = [3.5, 0.5, -3.0, 0.0][i % 4]
        world.append(obj(f"world_monster_{wid}", "WorldMonster", name, x, y, 1.2, 1.2, f"WorldMap/Stage_{i + 1:02d}", 1,
                         {"WorldMapID": wid}))
    return {
        "view": {"width": 10, "height": 17.5},
        "areas": [
            {"scene": "天空之城", "camera": {"x": 0, "y": 0}, "background": "Scene/KingCity", "objects": city},
            {"scene": "农场", "camera": {"x": 20, "y": 0}, "background": "Scene/Farm", "objects": land},
            {"scene": "集贸市场", "camera": {"x": 40, "y": 0}, "background": "Scene/Marke", "objects": market},
            {"scene": "世界地图", "camera": {"x": -41, "y": 60}, "background": "Scene/WorldMap", "objects": world},
            {"scene": "副本", "camera": {"x": 0, "y": 40}, "background": "Scene/Zone", "objects": []},
            {"scene": "无尽矿洞", "camera": {"x": 20, "y": 40}, "background": "Scene/MineCave", "objects": []},
            {"scene": "战斗", "camera": {"x": 40, "y": 40}, "background": "Scene/Fight", "objects": []},
        ],
    }


def land():
    plots = []
    xs = [-3.2, 0.0, 3.2]
    ys = [4.6, 2.0, -0.6, -3.2]
    pid = 0
    for r, y in enumerate(ys):
        for c, x in enumerate(xs):
            pid += 1
            # lower rows stand nearer to the viewer and draw over the rows behind them
            plots.append({"GroundPropersID": pid, "OrderinLayer": 10 * (r + 1) + c, "x": x, "y": y, "w": 2.6, "h": 2.2})
    return {"image": "Land/Ground", "mark": "Land/BoughtMark", "select": "Land/SelectMark", "plots": plots}


def market():
    return {"stalls": T.MARKET_STALL_DATA}


def battle():
    def side(front_y, back_y, stance):
        cols = []
        for ci, (name, y) in enumerate([("前排", front_y), ("后排", back_y)]):
            cells = []
            for row, x in enumerate([-3.0, 0.0, 3.0]):
                cells.append({"row": row, "x": x, "y": y, "StaffStance": stance[ci][row]})
            cols.append({"columnName": name, "cells": cells})
        return cols

    return {
        "columns": 2,
        "rows": 3,
        # heroes stand in the lower half, enemies in the upper half; drawing order 1..12 from the
        # back of the screen to the front
        "friend": side(-2.0, -4.6, [[7, 8, 9], [10, 11, 12]]),
        "enemy": side(2.0, 4.6, [[4, 5, 6], [1, 2, 3]]),
        "aim": {
            "GroupAttackTrans": {"x": 0.0, "y": 0.0},
            "FriendShortGroupAttackTrans": {"x": 0.0, "y": -0.6},
            "EnemyShortGroupAttackTrans": {"x": 0.0, "y": 0.6},
        },
        "formation": [
            {"GridNumber": n + 1, "Staff_Location": {"x": n // 3, "y": n % 3}} for n in range(6)
        ],
    }


def lucky_spin():
    return {
        "prizes": [
            {"RewardID": 2902, "RewardCount": 100},
            {"RewardID": 2901, "RewardCount": 30000},
            {"RewardID": 2045, "RewardCount": 10},
            {"RewardID": 2428, "RewardCount": 3},
            {"RewardID": 2902, "RewardCount": 30},
            {"RewardID": 2048, "RewardCount": 2},
            {"RewardID": 2901, "RewardCount": 12000},
            {"RewardID": 2902, "RewardCount": 300},
        ],
        # easing curves: key points (time 0..1, progress 0..1), straight lines between them
        "curves": [
            [[0, 0], [0.2, 0.45], [0.5, 0.85], [0.8, 0.97], [1, 1]],
            [[0, 0], [0.3, 0.55], [0.6, 0.9], [0.9, 0.995], [1, 1]],
            [[0, 0], [0.1, 0.2], [0.4, 0.75], [0.7, 0.95], [1, 1]],
        ],
    }


def clips():
    # seconds; "hits" are the moments the strike lands, "sound" the moment its sound plays
    default = {
        "Attack": {"length": 0.8, "hits": [0.45], "sound": 0.3},
        "Skill1": {"length": 1.0, "hits": [0.6], "sound": 0.35},
        "Skill2": {"length": 1.2, "hits": [0.7], "sound": 0.4},
        "Hurt": {"length": 0.3},
        "Death": {"length": 0.8},
        "Idle": {"length": 1.0},
        "Run": {"length": 0.6},
    }
    figures = {}
    # big and slow figures swing a little later
    for eid, e in T.ENEMY.items():
        if e[2] == "甲" or eid in (1030, 1214, 1224, 1234, 1244):
            figures[f"Monster_{eid}"] = {
                "Attack": {"length": 1.0, "hits": [0.6], "sound": 0.4},
                "Skill1": {"length": 1.3, "hits": [0.8], "sound": 0.5},
            }
    for hid, name, role, *_ in T.HEROES:
        if role == "刺客":
            figures[f"Staff_{hid:03d}"] = {"Attack": {"length": 0.6, "hits": [0.3], "sound": 0.2}}
    return {"default": default, "figures": figures}


def zone():
    return {
        # the zone table places monsters in whole world units from the bottom-left corner of the
        # zone view; this is that corner relative to the zone area's camera
        "MonsterOrigin": {"x": -5.0, "y": -8.75},
        "MonsterSize": {"w": 1.8, "h": 1.8},
        "TransferDoor": {"x": 0.0, "y": -4.5, "w": 2.2, "h": 2.8, "image": "Zone/TransferDoor", "z": 2},
        "DropSize": {"w": 0.9, "h": 0.9},
        "DropZ": 3,
        "MonsterZ": 1,
    }


def fishing():
    return {
        # the force bar: slider values 0..20 move the handle across -100..100 of the bar
        "ForceBar": {"SliderMin": 0, "SliderMax": 20, "HandleMin": -100, "HandleMax": 100},
        # authored width of the target zone; every pull draws a width from 40 up to this
        "ZoneWidth": 110,
    }


def treasure_map():
    return {
        # the dig window's map picture in its own coordinates, centre (0, 0); a map's stored
        # offset lies in x -360..359, y -260..259
        "MapWidth": 760,
        "MapHeight": 560,
        "SpotSize": 80,
        "HintSize": 60,
        "picture": "TreasureMap/MapBg",
    }


FILES = {
    "areas.json": areas,
    "land.json": land,
    "market.json": market,
    "battle.json": battle,
    "lucky_spin.json": lucky_spin,
    "clips.json": clips,
    "zone.json": zone,
    "fishing.json": fishing,
    "treasure_map.json": treasure_map,
    "clock.json": lambda: {"Day": 0, "Hour": 0, "Minute": 0, "Second": 0},
    "player.json": lambda: {"Current_Exp": 0, "Max_exp": 60, "GroundCount": 0, "Name": "领主"},
    "settings.json": lambda: {"GiftCode": "QuillRover%&(*#^&Marbly",
                              "AgeText": "本游戏适合12岁以上的玩家进入", "AgeIcon": "UI/Age12"},
}


def main():
    os.makedirs(SCENES, exist_ok=True)
    for name, fn in FILES.items():
        with open(os.path.join(SCENES, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(json.dumps(fn(), ensure_ascii=False, indent=2) + "\n")
        print(name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
