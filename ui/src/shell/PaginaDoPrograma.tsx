import { Aplicativo } from "../Aplicativo";
import { ProvedorDeAtualizacao } from "../contexts/ProvedorDeAtualizacao";
import { ProvedorDeGravacao } from "../contexts/ProvedorDeGravacao";
import { PortaDoTermo } from "./PortaDoTermo";

// The whole page: the terms of use first; once they stand accepted, the
// update and recording providers (which outlive every section and every
// change of patient) around the shell.
export function PaginaDoPrograma() {
  return (
    <PortaDoTermo>
      <ProvedorDeAtualizacao>
        <ProvedorDeGravacao>
          <Aplicativo />
        </ProvedorDeGravacao>
      </ProvedorDeAtualizacao>
    </PortaDoTermo>
  );
}
