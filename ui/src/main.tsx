import { StrictMode } from "react";
import { createRoot } from "react-dom/client";

import { instalarPonte } from "./bridge/bridge";
import { PaginaDoPrograma } from "./shell/PaginaDoPrograma";
import { instalarImpressao } from "./kit/printing";
import { MostruarioDoKit } from "./showcase/MostruarioDoKit";
import "./styles/app.css";

instalarPonte();
instalarImpressao();

// The kit's showcase exists for the end-to-end tests only.
const automacao = (globalThis as { __quorlane?: { automacao?: boolean } }).__quorlane?.automacao === true;
const mostruario = automacao && location.hash === "#kit";

const raiz = document.getElementById("root");
if (raiz) {
  createRoot(raiz).render(
    <StrictMode>
      {mostruario ? <MostruarioDoKit /> : <PaginaDoPrograma />}
    </StrictMode>,
  );
}
