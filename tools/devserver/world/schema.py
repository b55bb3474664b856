"""The world's tables. Times are server-clock milliseconds; a NULL timer is
one that does not run. Every row a player owns carries its uid."""

VERSION = 3

TABLES = {
    "meta": """
        key TEXT PRIMARY KEY,
        value TEXT NOT NULL""",
    "accounts": """
        uid INTEGER PRIMARY KEY,
        name TEXT NOT NULL UNIQUE,
        password_hash TEXT NOT NULL,
        created_at INTEGER NOT NULL""",
    "players": """
        uid INTEGER PRIMARY KEY REFERENCES accounts(uid),
        side INTEGER NOT NULL DEFAULT -1,
        nick TEXT UNIQUE,
        honor INTEGER NOT NULL DEFAULT 0,
        ranking INTEGER NOT NULL DEFAULT 0,
        ranking_change INTEGER NOT NULL DEFAULT 0,
        guide_step INTEGER NOT NULL DEFAULT 0,
        code INTEGER NOT NULL DEFAULT 0,
        free_random_skill_times INTEGER NOT NULL DEFAULT 0,
        hero_base_cost INTEGER NOT NULL DEFAULT 0,
        hero_high_cost INTEGER NOT NULL DEFAULT 0,
        skill_random_cost INTEGER NOT NULL DEFAULT 0,
        open_store INTEGER NOT NULL DEFAULT 0,
        workers INTEGER NOT NULL,
        power INTEGER NOT NULL DEFAULT 0,
        power_at INTEGER NOT NULL DEFAULT 0,
        buy_power_count INTEGER NOT NULL DEFAULT 0,
        vip INTEGER NOT NULL DEFAULT 0,
        under_attack INTEGER NOT NULL DEFAULT 0""",
    "resources": """
        uid INTEGER NOT NULL REFERENCES players(uid),
        kind TEXT NOT NULL,
        amount INTEGER NOT NULL,
        PRIMARY KEY (uid, kind)""",
    "buildings": """
        id INTEGER PRIMARY KEY,
        uid INTEGER NOT NULL REFERENCES players(uid),
        type INTEGER NOT NULL,
        idx INTEGER NOT NULL,
        level INTEGER NOT NULL,
        started_at INTEGER,
        finish_at INTEGER,
        collected_at INTEGER NOT NULL,
        UNIQUE (uid, type, idx)""",
    "heroes": """
        id INTEGER PRIMARY KEY,
        uid INTEGER NOT NULL REFERENCES players(uid),
        type INTEGER NOT NULL,
        star INTEGER NOT NULL DEFAULT 1,
        level INTEGER NOT NULL DEFAULT 1,
        exp INTEGER NOT NULL DEFAULT 0,
        skill_points INTEGER NOT NULL DEFAULT 0,
        train_until INTEGER,
        status INTEGER NOT NULL DEFAULT 0,
        soul INTEGER NOT NULL DEFAULT 0,
        shown INTEGER NOT NULL DEFAULT 0,
        UNIQUE (uid, type)""",
    "hero_skills": """
        uid INTEGER NOT NULL REFERENCES players(uid),
        hero_id INTEGER NOT NULL REFERENCES heroes(id),
        slot INTEGER NOT NULL,
        level INTEGER NOT NULL,
        PRIMARY KEY (hero_id, slot)""",
    "soldiers": """
        uid INTEGER NOT NULL REFERENCES players(uid),
        type INTEGER NOT NULL,
        level INTEGER NOT NULL DEFAULT 1,
        count INTEGER NOT NULL DEFAULT 0,
        research_until INTEGER,
        PRIMARY KEY (uid, type)""",
    "barracks_queue": """
        id INTEGER PRIMARY KEY,
        uid INTEGER NOT NULL REFERENCES players(uid),
        building_id INTEGER NOT NULL REFERENCES buildings(id),
        soldier_type INTEGER NOT NULL,
        count INTEGER NOT NULL,
        unit_ms INTEGER NOT NULL,
        started_at INTEGER NOT NULL""",
    "lineups": """
        uid INTEGER NOT NULL REFERENCES players(uid),
        lineup INTEGER NOT NULL,
        position INTEGER NOT NULL,
        hero_id INTEGER REFERENCES heroes(id),
        soldier_type INTEGER,
        count INTEGER NOT NULL DEFAULT 0,
        PRIMARY KEY (uid, lineup, position)""",
    "equipment": """
        id INTEGER PRIMARY KEY,
        uid INTEGER NOT NULL REFERENCES players(uid),
        page INTEGER NOT NULL,
        equip INTEGER NOT NULL,
        level INTEGER NOT NULL DEFAULT 1,
        status INTEGER NOT NULL DEFAULT 0,
        UNIQUE (uid, page, equip)""",
    "campaign": """
        uid INTEGER NOT NULL REFERENCES players(uid),
        level_id INTEGER NOT NULL,
        stars INTEGER NOT NULL DEFAULT 0,
        rewarded INTEGER NOT NULL DEFAULT 0,
        PRIMARY KEY (uid, level_id)""",
    "campaign_chapters": """
        uid INTEGER NOT NULL REFERENCES players(uid),
        chapter INTEGER NOT NULL,
        claimed_at INTEGER NOT NULL,
        PRIMARY KEY (uid, chapter)""",
    "armies": """
        id INTEGER PRIMARY KEY,
        name TEXT NOT NULL UNIQUE,
        icon INTEGER NOT NULL DEFAULT 0,
        leader INTEGER NOT NULL REFERENCES players(uid),
        honor INTEGER NOT NULL DEFAULT 0,
        created_at INTEGER NOT NULL""",
    "army_members": """
        uid INTEGER PRIMARY KEY REFERENCES players(uid),
        army_id INTEGER NOT NULL REFERENCES armies(id),
        role INTEGER NOT NULL DEFAULT 0,
        contribution INTEGER NOT NULL DEFAULT 0,
        support_cd_until INTEGER""",
    "army_settings": """
        id INTEGER PRIMARY KEY REFERENCES armies(id),
        open_status INTEGER NOT NULL DEFAULT 2,
        requirement INTEGER NOT NULL DEFAULT 0,
        dec TEXT NOT NULL DEFAULT ''""",
    "army_joined": """
        uid INTEGER PRIMARY KEY REFERENCES players(uid),
        joined_at INTEGER NOT NULL""",
    "army_applications": """
        id INTEGER PRIMARY KEY,
        army_id INTEGER NOT NULL REFERENCES armies(id),
        uid INTEGER NOT NULL REFERENCES players(uid),
        created_at INTEGER NOT NULL""",
    "tasks": """
        uid INTEGER NOT NULL REFERENCES players(uid),
        task_id INTEGER NOT NULL,
        progress INTEGER NOT NULL DEFAULT 0,
        target INTEGER NOT NULL,
        claimed INTEGER NOT NULL DEFAULT 0,
        PRIMARY KEY (uid, task_id)""",
    "mail": """
        id INTEGER PRIMARY KEY,
        uid INTEGER NOT NULL REFERENCES players(uid),
        kind INTEGER NOT NULL DEFAULT 0,
        rewards TEXT NOT NULL DEFAULT '[]',
        created_at INTEGER NOT NULL,
        claimed_at INTEGER""",
    "boss_fights": """
        boss_id INTEGER NOT NULL,
        start INTEGER NOT NULL,
        hp INTEGER NOT NULL,
        hp_max INTEGER NOT NULL,
        PRIMARY KEY (boss_id, start)""",
    "boss_players": """
        uid INTEGER NOT NULL REFERENCES players(uid),
        boss_id INTEGER NOT NULL,
        start INTEGER NOT NULL,
        hurt INTEGER NOT NULL DEFAULT 0,
        hearten INTEGER NOT NULL DEFAULT 0,
        cd_until INTEGER,
        PRIMARY KEY (boss_id, start, uid)""",
    "raid_guards": """
        uid INTEGER PRIMARY KEY REFERENCES players(uid),
        status INTEGER NOT NULL DEFAULT 0""",
    "raid_targets": """
        uid INTEGER PRIMARY KEY REFERENCES players(uid),
        rival INTEGER NOT NULL REFERENCES players(uid)""",
    "reports": """
        id INTEGER PRIMARY KEY,
        uid INTEGER NOT NULL REFERENCES players(uid),
        kind INTEGER NOT NULL,
        other INTEGER NOT NULL REFERENCES players(uid),
        at INTEGER NOT NULL,
        star INTEGER NOT NULL DEFAULT 0,
        status INTEGER NOT NULL DEFAULT 0,
        gold INTEGER NOT NULL DEFAULT 0,
        crystal INTEGER NOT NULL DEFAULT 0,
        magic INTEGER NOT NULL DEFAULT 0,
        pvp_honor INTEGER NOT NULL DEFAULT 0,
        revenge INTEGER NOT NULL DEFAULT 0,
        use_icon INTEGER NOT NULL DEFAULT -1,
        soldiers TEXT NOT NULL DEFAULT '[]',
        heroes TEXT NOT NULL DEFAULT '[]',
        seen INTEGER NOT NULL DEFAULT 0""",
    "away_changes": """
        uid INTEGER PRIMARY KEY REFERENCES players(uid),
        gold INTEGER NOT NULL DEFAULT 0,
        crystal INTEGER NOT NULL DEFAULT 0,
        magic INTEGER NOT NULL DEFAULT 0,
        honor INTEGER NOT NULL DEFAULT 0""",
    "neighbours": """
        uid INTEGER PRIMARY KEY REFERENCES players(uid)""",
}

# Tables whose rows belong to one player (world_rows reads them by uid).
PLAYER_TABLES = tuple(t for t in TABLES if t not in ("meta", "accounts", "armies", "army_settings", "boss_fights"))


# What brings a world file of an earlier schema up to the next one, by its version. Schema 2 kept
# equipment by hero without a page or status; no command ever wrote it, so its table is only set
# aside (any row kept as it was) and the page table made in its place.
MIGRATIONS = {
    2: ["ALTER TABLE equipment RENAME TO equipment_schema2"],
}


def create_sql():
    return [f"CREATE TABLE IF NOT EXISTS {name} ({body}\n)" for name, body in TABLES.items()]
