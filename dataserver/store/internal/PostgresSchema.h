// The PostgreSQL store's schema, one migration step per version.
#pragma once

class CPgConnection;

// Brings the database up to the newest schema inside the caller's transaction, under an
// advisory lock: instances that start together wait for the first, which migrates. Throws
// CPgError on a database error or when the database is newer than this server.
void migratePostgresSchema(CPgConnection& conn);
