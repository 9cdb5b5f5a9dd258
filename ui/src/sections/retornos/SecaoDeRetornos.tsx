import type { ReportHeader } from "../../bridge/types";
import { useComando } from "../../kit/command_hooks";
import { formatarDia, hojeLocal } from "../../kit/dates";
import { abrirEndereco } from "../../kit/opener";
import { CabecalhoDoLaudo } from "../../widgets/CabecalhoDoLaudo";
import { Painel } from "../../widgets/Painel";
import "./retornos.css";
import { contagemDeRetornos, diaOuTraco } from "./recall_view";
import type { LinhaDeRetorno, QuemChamar } from "./types";
import { contar } from "../../kit/numbers";

export type PropsDaSecaoDeRetornos = { cabecalho: ReportHeader };

// Opening an address is fire-and-forget: the page needs nothing back.
const abrir = (endereco: string) => {
  abrirEndereco(endereco).catch(() => {});
};

function TelefoneDaLinha({ linha }: { linha: LinhaDeRetorno }) {
  return (
    <>
      <span className="telefone">{linha.phone ?? "—"}</span>
      {linha.contactNote && <small> · {linha.contactNote}</small>}
      {(linha.whatsapp || linha.tel) && (
        <span className="do-laudo acoes-do-contato">
          {linha.whatsapp && (
            <button type="button" className="secundario" onClick={() => abrir(linha.whatsapp!)}>
              WhatsApp
            </button>
          )}
          {linha.tel && (
            <button type="button" className="secundario" onClick={() => abrir(linha.tel!)}>
              Ligar
            </button>
          )}
        </span>
      )}
    </>
  );
}

// The clinic's call list: late follow-ups and those due within 30 days, as
// the program orders them, printable under the report header.
export function SecaoDeRetornos({ cabecalho }: PropsDaSecaoDeRetornos) {
  const { dados, erro } = useComando<QuemChamar>("quem_chamar", {});
  const linhas = erro ? [] : (dados?.rows ?? []);
  return (
    <div className="colunas-empilhadas">
      <Painel
        titulo="Quem chamar"
        largo
        acao={
          linhas.length > 0 && (
            <div className="acoes">
              <span className="nota">{contagemDeRetornos(dados?.overdue, dados?.dueSoon)}</span>
              <button type="button" onClick={() => window.print()}>
                Imprimir a lista
              </button>
            </div>
          )
        }
      >
        {erro && <p className="avisos">{erro}</p>}
        <p className="nota">
          Entram os pacientes com retorno atrasado e os que vencem nos próximos 30 dias, do mais atrasado para o que só
          vai vencer. Quem está em dia, quem nunca teve consulta guardada e quem tem o lembrete desligado ficam de fora.
          O telefone é o que está guardado na pasta do paciente, no Histórico.
        </p>
        {dados && !erro && linhas.length === 0 && <p className="pendente">Ninguém para chamar hoje.</p>}
      </Painel>
      {linhas.length > 0 && (
        <article className="laudo">
          <header>
            <CabecalhoDoLaudo cabecalho={cabecalho} />
            <h1>Retornos a chamar</h1>
            <p className="nota">
              {formatarDia(hojeLocal())} · {contar(linhas.length, "paciente", "pacientes")}
            </p>
          </header>
          <section className="secao-laudo">
            <table className="segmentos">
              <thead>
                <tr>
                  <th>Paciente</th>
                  <th>Telefone</th>
                  <th>Última consulta</th>
                  <th>Retorno combinado</th>
                  <th>Situação</th>
                </tr>
              </thead>
              <tbody>
                {linhas.map((l) => (
                  <tr key={l.name}>
                    <td>{l.name}</td>
                    <td>
                      <TelefoneDaLinha linha={l} />
                    </td>
                    <td>{diaOuTraco(l.lastVisit)}</td>
                    <td>{diaOuTraco(l.dueOn)}</td>
                    <td>{l.note}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </section>
        </article>
      )}
    </div>
  );
}
