// Entity description files: tagged text files (Resources\Entities\*.xml) that name an entity
// type and give its scale and rotation, an optional mesh and a rigid body.
//
//   <VivoVuruzoSave>
//   	<Entity>   Type (anywhere, first occurrence), ScaleVec, RotationVec
//   	<Mesh>     Directory, Filename (optional group)
//   	<Physics>  Rotation, Density, Restitution, Friction, CollisionID, CollisionFlags,
//   	           NeverSleeps, Shape ("Polygon" or "Circle"), Radius, Sides (3 to 16)
//   </VivoVuruzoSave>
//
// Each ID is looked up by name through the file, so ID names are unique within a file and the
// groups stand in the order Entity, Mesh, Physics. Entity::LoadDescription reads the groups;
// teLoadEntityFile is the front end that opens the file and creates the entity.
#pragma once

#include <string>

class Entity;

/// Opens the description file, creates the entity of its "Type" through the entity registry and
/// lets it load the rest (Entity::LoadDescription). Returns the entity, in no world yet (its
/// body, if any, is already in the active world's physics world), or null when the file cannot
/// be read or its type is unknown. A file that fails part-way prints
/// "Warning: <path> is corrupted or invalid." and gives the entity made so far. Never throws.
Entity* teLoadEntityFile(const std::string& path);

/// The collision mask bits a "CollisionFlags" text names: blank-separated bit numbers, each
/// taken modulo 32 (-1 is bit 31); text that is no number names bit 0.
unsigned teParseCollisionFlags(const std::string& text);
