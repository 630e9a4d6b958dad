/* A stand-in for ATK on Windows: the types and functions GTK+ 2's gdk and
 * gtk libraries use, built against Debian's ATK headers so that every
 * structure has ATK's layout. No assistive technology can attach to it:
 * there is no bridge, no focus tracker and no signal, so the accessible
 * objects GTK makes only keep their names, roles, states and relations.
 * ATK's own source is not among the source packages the Windows build can
 * fetch (scripts/windows.sh). */
#include <atk/atk.h>
#include <string.h>

/* AtkObject: the class GTK's accessibles derive from. */

G_DEFINE_TYPE (AtkObject, atk_object, G_TYPE_OBJECT)

static void atk_object_finalize (GObject *object)
{
  /* Frees only what the object itself owns: its two strings and its reference to the relation set.
     g_free accepts NULL, so a name or description that was not set needs no test. */
  AtkObject *accessible = ATK_OBJECT (object);
  g_free (accessible->name);
  g_free (accessible->description);
  /* The set exists only once atk_object_ref_relation_set has made it, and g_object_unref does not
     accept NULL. */
  if (accessible->relation_set)
    g_object_unref (accessible->relation_set);
  /* Chaining up comes last: GObject's own finalize ends the object's life, so the fields must be
     released before it. */
  G_OBJECT_CLASS (atk_object_parent_class)->finalize (object);
}

static void atk_object_class_init (AtkObjectClass *klass)
{
  G_OBJECT_CLASS (klass)->finalize = atk_object_finalize;
}

static void atk_object_init (AtkObject *accessible)
{
  /* GObject hands over a zero-filled instance, so name, description and relation_set already start
     as NULL. */
  accessible->role = ATK_ROLE_UNKNOWN;
  accessible->layer = ATK_LAYER_INVALID;
}

void atk_object_initialize (AtkObject *accessible, gpointer data)
{
  AtkObjectClass *klass = ATK_OBJECT_GET_CLASS (accessible);
  /* The base class sets no initialize here, so a plain AtkObject ignores data. A subclass uses
     this hook to tie itself to the object passed in data. */
  if (klass->initialize)
    klass->initialize (accessible, data);
}

const gchar *atk_object_get_name (AtkObject *accessible)
{
  AtkObjectClass *klass = ATK_OBJECT_GET_CLASS (accessible);
  /* Without an override the result is the object's own string, NULL until a name is set. The
     caller must not free it, and the next atk_object_set_name makes it invalid. */
  return klass->get_name ? klass->get_name (accessible) : accessible->name;
}

void atk_object_set_name (AtkObject *accessible, const gchar *name)
{
  AtkObjectClass *klass = ATK_OBJECT_GET_CLASS (accessible);
  /* An override replaces the storing altogether: the name field is then left alone unless the
     override writes it. */
  if (klass->set_name) {
    klass->set_name (accessible, name);
  } else {
    /* The old string goes before the new one is copied, so name must not be the pointer
       atk_object_get_name returned for this object. A NULL name clears the field, since g_strdup
       (NULL) is NULL. */
    g_free (accessible->name);
    accessible->name = g_strdup (name);
  }
}

void atk_object_set_description (AtkObject *accessible, const gchar *description)
{
  AtkObjectClass *klass = ATK_OBJECT_GET_CLASS (accessible);
  if (klass->set_description) {
    klass->set_description (accessible, description);
  } else {
    /* The same order as for the name, with the same rule: the argument must not be the stored
       description itself. */
    g_free (accessible->description);
    accessible->description = g_strdup (description);
  }
}

void atk_object_set_role (AtkObject *accessible, AtkRole role)
{
  AtkObjectClass *klass = ATK_OBJECT_GET_CLASS (accessible);
  if (klass->set_role)
    klass->set_role (accessible, role);
  else
    accessible->role = role;
}

AtkObject *atk_object_ref_accessible_child (AtkObject *accessible, gint i)
{
  AtkObjectClass *klass = ATK_OBJECT_GET_CLASS (accessible);
  /* The index goes to the class unchecked, so range checks belong to the override. Without one the
     object has no children to give, whatever i is. */
  return klass->ref_child ? klass->ref_child (accessible, i) : NULL;
}

AtkRelationSet *atk_object_ref_relation_set (AtkObject *accessible)
{
  AtkObjectClass *klass = ATK_OBJECT_GET_CLASS (accessible);
  if (klass->ref_relation_set)
    return klass->ref_relation_set (accessible);
  /* Made on first request, so objects without relations carry no set. */
  if (!accessible->relation_set)
    accessible->relation_set = atk_relation_set_new ();
  /* The object keeps its own reference in relation_set and the caller gets a second one, which it
     must release. */
  return g_object_ref (accessible->relation_set);
}

gboolean atk_object_add_relationship (AtkObject *object, AtkRelationType relationship, AtkObject *target)
{
  /* Asking through the function rather than reading the field creates a missing set and respects a
     subclass that supplies its own. */
  AtkRelationSet *set = atk_object_ref_relation_set (object);
  atk_relation_set_add_relation_by_type (set, relationship, target);
  /* Drops only the reference taken above; a set stored in the object lives on with the new
     relation in it. */
  g_object_unref (set);
  return TRUE;
}

/* Nobody listens: ATK would emit "state-change" here. */
void atk_object_notify_state_change (AtkObject *accessible, AtkState state, gboolean value)
{
  (void) accessible;
  (void) state;
  (void) value;
}

/* AtkImplementor and the interfaces GTK's accessibles implement: plain
 * interfaces with ATK's vtables. */

#define STAND_IN_INTERFACE(name, Iface)                                              \
  GType name##_get_type (void)                                                       \
  {                                                                                  \
    static gsize type = 0;                                                           \
    if (g_once_init_enter (&type)) {                                                 \
      GType t = g_type_register_static_simple (G_TYPE_INTERFACE, g_intern_static_string (#Iface), \
                                               sizeof (Iface), NULL, 0, NULL, 0);    \
      g_once_init_leave (&type, t);                                                  \
    }                                                                                \
    return type;                                                                     \
  }

/* Each use defines a _get_type function that registers its interface on the first call;
   g_once_init_enter lets one thread register while others wait, and later calls return the stored
   type. No default methods are installed, so a slot the implementing class leaves out stays NULL,
   which is why the wrappers below test a slot before calling it. */
STAND_IN_INTERFACE (atk_implementor, AtkImplementorIface)
STAND_IN_INTERFACE (atk_action, AtkActionIface)
STAND_IN_INTERFACE (atk_component, AtkComponentIface)
STAND_IN_INTERFACE (atk_image, AtkImageIface)
STAND_IN_INTERFACE (atk_selection, AtkSelectionIface)
STAND_IN_INTERFACE (atk_text, AtkTextIface)

gint atk_action_get_n_actions (AtkAction *action)
{
  AtkActionIface *iface = ATK_ACTION_GET_IFACE (action);
  return iface->get_n_actions ? iface->get_n_actions (action) : 0;
}

const gchar *atk_action_get_name (AtkAction *action, gint i)
{
  AtkActionIface *iface = ATK_ACTION_GET_IFACE (action);
  return iface->get_name ? iface->get_name (action, i) : NULL;
}

gboolean atk_action_set_description (AtkAction *action, gint i, const gchar *desc)
{
  AtkActionIface *iface = ATK_ACTION_GET_IFACE (action);
  return iface->set_description ? iface->set_description (action, i, desc) : FALSE;
}

void atk_component_get_extents (AtkComponent *component, gint *x, gint *y, gint *width, gint *height,
                                AtkCoordType coord_type)
{
  AtkComponentIface *iface = ATK_COMPONENT_GET_IFACE (component);
  /* The zeros are the answer when the component has no get_extents. The locals also give the
     method four valid pointers even when the caller passes NULL for values it does not want. */
  gint ax = 0, ay = 0, aw = 0, ah = 0;
  if (iface->get_extents)
    iface->get_extents (component, &ax, &ay, &aw, &ah, coord_type);
  if (x) *x = ax;
  if (y) *y = ay;
  if (width) *width = aw;
  if (height) *height = ah;
}

void atk_component_get_position (AtkComponent *component, gint *x, gint *y, AtkCoordType coord_type)
{
  /* Takes the position from the extents, so the interface's own get_position slot is not
     consulted. */
  atk_component_get_extents (component, x, y, NULL, NULL, coord_type);
}

gboolean atk_image_set_image_description (AtkImage *image, const gchar *description)
{
  AtkImageIface *iface = ATK_IMAGE_GET_IFACE (image);
  return iface->set_image_description ? iface->set_image_description (image, description) : FALSE;
}

/* Object factories and the registry that maps widget types to them. */

G_DEFINE_TYPE (AtkObjectFactory, atk_object_factory, G_TYPE_OBJECT)

static void atk_object_factory_class_init (AtkObjectFactoryClass *klass) { (void) klass; }
static void atk_object_factory_init (AtkObjectFactory *factory) { (void) factory; }

AtkObject *atk_object_factory_create_accessible (AtkObjectFactory *factory, GObject *obj)
{
  AtkObjectFactoryClass *klass = ATK_OBJECT_FACTORY_GET_CLASS (factory);
  /* A factory class with its own create_accessible decides everything, including whether
     atk_object_initialize is called. */
  if (klass->create_accessible)
    return klass->create_accessible (obj);
  /* ATK's no-op factory: a plain accessible object. */
  AtkObject *accessible = g_object_new (ATK_TYPE_OBJECT, NULL);
  /* Runs after construction because g_object_new was given no properties and so knows nothing of
     obj. The caller owns the returned reference. */
  atk_object_initialize (accessible, obj);
  return accessible;
}

GType atk_object_factory_get_accessible_type (AtkObjectFactory *factory)
{
  AtkObjectFactoryClass *klass = ATK_OBJECT_FACTORY_GET_CLASS (factory);
  /* The fallback matches the type atk_object_factory_create_accessible makes when its slot is
     empty; the two must change together. */
  return klass->get_accessible_type ? klass->get_accessible_type () : ATK_TYPE_OBJECT;
}

G_DEFINE_TYPE (AtkRegistry, atk_registry, G_TYPE_OBJECT)

static void atk_registry_class_init (AtkRegistryClass *klass) { (void) klass; }

static void atk_registry_init (AtkRegistry *registry)
{
  /* Keys and values are GType numbers stored in the pointers themselves, so nothing is allocated
     or freed per entry. */
  registry->factory_type_registry = g_hash_table_new (g_direct_hash, g_direct_equal);
  /* Here the values are real objects: the table owns one reference to each factory and releases it
     when the entry goes. */
  registry->factory_singleton_cache = g_hash_table_new_full (g_direct_hash, g_direct_equal, NULL, g_object_unref);
}

AtkRegistry *atk_get_default_registry (void)
{
  static AtkRegistry *registry;
  if (!registry)
    registry = g_object_new (ATK_TYPE_REGISTRY, NULL);
  /* The static pointer keeps the first reference, so the registry outlives its callers; each
     caller gets one more to release. */
  return g_object_ref (registry);
}

void atk_registry_set_factory_type (AtkRegistry *registry, GType type, GType factory_type)
{
  /* A second registration for the same type replaces the first. Lookups read this table every
     time, so the change applies from the next atk_registry_get_factory call. */
  g_hash_table_insert (registry->factory_type_registry, GSIZE_TO_POINTER (type), GSIZE_TO_POINTER (factory_type));
}

/* The factory for type or its nearest registered ancestor; else a factory of
 * plain accessible objects. One instance per factory type. */
AtkObjectFactory *atk_registry_get_factory (AtkRegistry *registry, GType type)
{
  GType factory_type = 0;
  /* A missing entry reads as NULL and so as 0, which keeps the walk going. If C derives from B and
     B from A, and only A is registered, the lookups for C and B give 0 and the one for A ends the
     loop. Past the root g_type_parent gives 0, which ends it too. */
  for (GType t = type; t && !factory_type; t = g_type_parent (t))
    factory_type = GPOINTER_TO_SIZE (g_hash_table_lookup (registry->factory_type_registry, GSIZE_TO_POINTER (t)));
  if (!factory_type)
    factory_type = ATK_TYPE_OBJECT_FACTORY;
  /* Cached by factory type, not widget type, so widget types that resolve to the same factory
     share one instance. */
  AtkObjectFactory *factory = g_hash_table_lookup (registry->factory_singleton_cache, GSIZE_TO_POINTER (factory_type));
  if (!factory) {
    factory = g_object_new (factory_type, NULL);
    /* The cache takes over the reference from g_object_new. The returned pointer is therefore
       borrowed, and the caller must not unref it. */
    g_hash_table_insert (registry->factory_singleton_cache, GSIZE_TO_POINTER (factory_type), factory);
  }
  return factory;
}

/* No focus trackers can be added, so there is nobody to tell. */
void atk_focus_tracker_notify (AtkObject *object)
{
  (void) object;
}

/* State sets: a bit per AtkState. */

typedef struct {
  /* Bit n stands for the state numbered n. Private data starts zeroed, so a new set is empty
     without any work in init. */
  guint64 states;
} AtkStateSetPrivate;

G_DEFINE_TYPE_WITH_PRIVATE (AtkStateSet, atk_state_set, G_TYPE_OBJECT)

static void atk_state_set_class_init (AtkStateSetClass *klass) { (void) klass; }
static void atk_state_set_init (AtkStateSet *set) { (void) set; }

AtkStateSet *atk_state_set_new (void)
{
  return g_object_new (ATK_TYPE_STATE_SET, NULL);
}

static guint64 state_bit (AtkStateType type)
{
  /* Maps 1 to 63 to a bit, for example 3 to 8; ATK_STATE_INVALID and numbers from 64 up give 0.
     The upper limit matters because shifting a 64-bit value by 64 or more is undefined in C. With
     a mask of 0, adding, removing and testing all change nothing and report FALSE. */
  return type > ATK_STATE_INVALID && type < 64 ? G_GUINT64_CONSTANT (1) << type : 0;
}

gboolean atk_state_set_add_state (AtkStateSet *set, AtkStateType type)
{
  AtkStateSetPrivate *p = atk_state_set_get_instance_private (set);
  /* Read before the bit is set, since the result tells whether the call changed the set. Adding
     state 3 to an empty set turns 0 into 8 and returns TRUE; adding it again returns FALSE. */
  const gboolean had = (p->states & state_bit (type)) != 0;
  p->states |= state_bit (type);
  return !had && state_bit (type) != 0;
}

gboolean atk_state_set_remove_state (AtkStateSet *set, AtkStateType type)
{
  AtkStateSetPrivate *p = atk_state_set_get_instance_private (set);
  const gboolean had = (p->states & state_bit (type)) != 0;
  p->states &= ~state_bit (type);
  return had;
}

gboolean atk_state_set_contains_state (AtkStateSet *set, AtkStateType type)
{
  AtkStateSetPrivate *p = atk_state_set_get_instance_private (set);
  return (p->states & state_bit (type)) != 0;
}

/* Relations and relation sets. */

G_DEFINE_TYPE (AtkRelation, atk_relation, G_TYPE_OBJECT)

static void atk_relation_finalize (GObject *object)
{
  AtkRelation *relation = ATK_RELATION (object);
  /* Frees the array but not the targets, to which the relation holds no references. */
  g_ptr_array_free (relation->target, TRUE);
  G_OBJECT_CLASS (atk_relation_parent_class)->finalize (object);
}

static void atk_relation_class_init (AtkRelationClass *klass)
{
  G_OBJECT_CLASS (klass)->finalize = atk_relation_finalize;
}

static void atk_relation_init (AtkRelation *relation)
{
  /* No free function: targets are borrowed pointers, so a target must stay alive for as long as it
     is read through the relation. */
  relation->target = g_ptr_array_new ();
}

AtkRelation *atk_relation_new (AtkObject **targets, gint n_targets, AtkRelationType relationship)
{
  AtkRelation *relation = g_object_new (ATK_TYPE_RELATION, NULL);
  relation->relationship = relationship;
  /* Copies the pointers as given, repeats included; only atk_relation_add_target filters
     duplicates. The caller's array is not needed afterwards. */
  for (gint i = 0; i < n_targets; i++)
    g_ptr_array_add (relation->target, targets[i]);
  return relation;
}

void atk_relation_add_target (AtkRelation *relation, AtkObject *target)
{
  /* Compares by identity, so adding the same object twice leaves one entry. */
  for (guint i = 0; i < relation->target->len; i++)
    if (g_ptr_array_index (relation->target, i) == target)
      return;
  g_ptr_array_add (relation->target, target);
}

/* The names GtkBuilder files use for relations, as ATK spells them. */
AtkRelationType atk_relation_type_for_name (const gchar *name)
{
  /* Indexed by the enum value, so a relation type not listed leaves a NULL gap, and the loop below
     must test an entry before strcmp reads it. */
  static const char *const names[] = {
    [ATK_RELATION_CONTROLLED_BY] = "controlled-by", [ATK_RELATION_CONTROLLER_FOR] = "controller-for",
    [ATK_RELATION_LABEL_FOR] = "label-for", [ATK_RELATION_LABELLED_BY] = "labelled-by",
    [ATK_RELATION_MEMBER_OF] = "member-of", [ATK_RELATION_NODE_CHILD_OF] = "node-child-of",
    [ATK_RELATION_FLOWS_TO] = "flows-to", [ATK_RELATION_FLOWS_FROM] = "flows-from",
    [ATK_RELATION_SUBWINDOW_OF] = "subwindow-of", [ATK_RELATION_EMBEDS] = "embeds",
    [ATK_RELATION_EMBEDDED_BY] = "embedded-by", [ATK_RELATION_POPUP_FOR] = "popup-for",
    [ATK_RELATION_PARENT_WINDOW_OF] = "parent-window-of", [ATK_RELATION_DESCRIBED_BY] = "described-by",
    [ATK_RELATION_DESCRIPTION_FOR] = "description-for", [ATK_RELATION_NODE_PARENT_OF] = "node-parent-of",
  };
  /* A NULL name skips the loop and gives ATK_RELATION_NULL, as an unknown name does. The match is
     exact, including case. */
  for (gsize i = 0; name && i < G_N_ELEMENTS (names); i++)
    if (names[i] && strcmp (names[i], name) == 0)
      return (AtkRelationType) i;
  return ATK_RELATION_NULL;
}

G_DEFINE_TYPE (AtkRelationSet, atk_relation_set, G_TYPE_OBJECT)

static void atk_relation_set_finalize (GObject *object)
{
  AtkRelationSet *set = ATK_RELATION_SET (object);
  g_ptr_array_free (set->relations, TRUE);
  G_OBJECT_CLASS (atk_relation_set_parent_class)->finalize (object);
}

static void atk_relation_set_class_init (AtkRelationSetClass *klass)
{
  G_OBJECT_CLASS (klass)->finalize = atk_relation_set_finalize;
}

static void atk_relation_set_init (AtkRelationSet *set)
{
  /* The free function makes the array the owner of one reference per relation, so freeing it in
     finalize releases them all. */
  set->relations = g_ptr_array_new_with_free_func (g_object_unref);
}

AtkRelationSet *atk_relation_set_new (void)
{
  return g_object_new (ATK_TYPE_RELATION_SET, NULL);
}

AtkRelation *atk_relation_set_get_relation_by_type (AtkRelationSet *set, AtkRelationType relationship)
{
  for (guint i = 0; i < set->relations->len; i++) {
    AtkRelation *relation = g_ptr_array_index (set->relations, i);
    /* The first match wins if several relations of one type were added. The result is borrowed
       from the set. */
    if (relation->relationship == relationship)
      return relation;
  }
  return NULL;
}

void atk_relation_set_add (AtkRelationSet *set, AtkRelation *relation)
{
  if (atk_relation_set_get_relation_by_type (set, relation->relationship) == relation)
    return;
  /* The set takes its own reference; the caller keeps the one it had. */
  g_ptr_array_add (set->relations, g_object_ref (relation));
}

void atk_relation_set_add_relation_by_type (AtkRelationSet *set, AtkRelationType relationship, AtkObject *target)
{
  /* Extends an existing relation of this type instead of adding another, so repeated calls gather
     their targets in one relation. */
  AtkRelation *relation = atk_relation_set_get_relation_by_type (set, relationship);
  if (relation) {
    atk_relation_add_target (relation, target);
  } else {
    /* The address of the parameter serves as an array of one element, which atk_relation_new
       copies from before returning. */
    relation = atk_relation_new (&target, 1, relationship);
    atk_relation_set_add (set, relation);
    /* The new relation starts with one reference and atk_relation_set_add makes it two; dropping
       ours leaves the set as sole owner. */
    g_object_unref (relation);
  }
}
