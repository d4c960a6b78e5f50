import { appMessages } from "./app";
import { editorMessages } from "./editor";
import { errorMessages } from "./errors";
import { settingsMessages } from "./settings";
import { statusMessages } from "./status";

/** Every English text of the program, by catalogue key. */
export const EN_MESSAGES = {
  ...errorMessages,
  ...settingsMessages,
  ...statusMessages,
  ...editorMessages,
  ...appMessages,
} as const;

export type CatalogueKey = keyof typeof EN_MESSAGES;
