import { useState } from "react";

import type { ReportHeader } from "../bridge/types";
import { formatarMudanca, formatarValor } from "../kit/numbers";
import { Aviso } from "../widgets/Aviso";
import { CabecalhoDoLaudo } from "../widgets/CabecalhoDoLaudo";
import { CampoDaTabela, CampoNumerico } from "../widgets/CampoNumerico";
import { CampoDoPaciente } from "../widgets/CampoDoPaciente";
import { GraficoDaSerie, type Serie } from "../widgets/GraficoDaSerie";
import { LinhaDoLaudo } from "../widgets/LinhaDoLaudo";
import { Painel } from "../widgets/Painel";

const CABECALHO: ReportHeader = {
  clinician: "Dra. Helena Prado",
  credential: "CRM-SP 123456",
  clinic: "Clínica Exemplo",
  address: "Rua das Acácias, 100 — São Paulo",
  contact: "(11) 5555-0100",
  logoPath: null,
};

const PESO: Serie = {
  label: "Peso",
  unit: "kg",
  points: [
    { at: "2024-01-10T10:00:00", value: 78.4 },
    { at: "2024-04-12T09:30:00", value: 76.9 },
    { at: "2024-07-15T11:00:00", value: 75.2 },
    { at: "2024-10-20T10:15:00", value: 74.6 },
  ],
};

// The kit's widgets on one page, for the end-to-end tests: reached only
// under automation, at the address ending in "#kit".
export function MostruarioDoKit() {
  const [nome, setNome] = useState("");
  const [peso, setPeso] = useState("500");
  const [cintura, setCintura] = useState("82,5");
  const [celula, setCelula] = useState("abc");
  return (
    <div className="app">
      <header className="paciente">
        <CampoDoPaciente nome={nome} aoMudar={setNome} versaoDaPasta={0} />
      </header>
      <nav className="secoes">
        <div className="marca">
          <img src="/icone.png" width={26} height={26} alt="" />
          <span>Quorlane Tools</span>
        </div>
      </nav>
      <main className="conteudo">
        <h1 className="titulo-secao">Peças da página</h1>
        <div className="colunas" style={{ marginBottom: 20 }}>
          <Painel titulo="Medidas">
            <CampoNumerico rotulo="Peso" unidade="kg" valor={peso} aoMudar={setPeso} medida="weightKg" ajuda="peso" />
            <CampoNumerico rotulo="Cintura" unidade="cm" valor={cintura} aoMudar={setCintura} medida="circumferenceCm" />
            <table className="indices">
              <tbody>
                <tr>
                  <td>Célula</td>
                  <td>
                    <CampoDaTabela valor={celula} aoMudar={setCelula} medida="weightKg" dica="Peso em kg" />
                  </td>
                </tr>
              </tbody>
            </table>
            <p className="pendente">Texto fora do laudo.</p>
            <Aviso estado={{ tipo: "erro", mensagem: "Um aviso de exemplo." }} />
            <ul className="avisos">
              <li>Um aviso em lista.</li>
            </ul>
            <div className="acoes">
              <button type="button">Guardar</button>
              <button type="button" className="secundario">
                Cancelar
              </button>
            </div>
            <button type="button" style={{ alignSelf: "flex-start" }}>
              Trocar…
            </button>
          </Painel>
          <Painel titulo="Evolução do peso">
            <GraficoDaSerie serie={PESO} faixa={{ de: 60, ate: 76 }} />
          </Painel>
        </div>
        <div className="laudo">
          <CabecalhoDoLaudo cabecalho={CABECALHO} />
          <h1>Laudo da consulta</h1>
          <section className="secao-laudo">
            <h2>Medidas</h2>
            <LinhaDoLaudo rotulo="Peso" valor={formatarValor(74.6, "kg")} medida="peso" destaque />
            <LinhaDoLaudo
              rotulo="Mudança desde a primeira consulta"
              valor={formatarMudanca({ change: -3.8, changePercent: -4.85, unit: "kg" })}
              nota="Comparado com 10/01/2024."
            />
          </section>
          <section className="secao-laudo graficos-do-laudo">
            <h2>Evolução</h2>
            <GraficoDaSerie serie={PESO} faixa={{ de: 60, ate: 76 }} />
          </section>
        </div>
      </main>
    </div>
  );
}
